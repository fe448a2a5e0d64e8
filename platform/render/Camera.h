#pragma once
// A perspective camera looking down its object's +z axis. It draws to the
// screen or into a render texture; cameras draw in order of depth.

#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace qm {

class RenderTexture;

class Camera : public Component {
 public:
  // Gradient: clearColorTop at the top, easing into clearColor over the top
  // gradientShare of the picture, clearColor below.
  enum class ClearFlags { SolidColor, Gradient, Nothing };

  float fieldOfView = 60.0f;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  Color clearColor{0.19f, 0.30f, 0.47f, 1.0f};
  ClearFlags clearFlags = ClearFlags::SolidColor;
  Color clearColorTop{0.19f, 0.30f, 0.47f, 1.0f};
  float gradientShare = 0.5f;
  float depth = 0;                         // lower draws first
  RenderTexture* targetTexture = nullptr;  // null: the screen
  uint32_t cullingMask = 0xffffffffu;      // bit per scene-object layer
  bool fog = true;                         // false: the scene's fog does not apply

  // The first live, enabled camera tagged "MainCamera"; null if none.
  static Camera* main(const Scene& scene);

  // Size of the target in pixels.
  int pixelWidth() const;
  int pixelHeight() const;
  float aspect() const;

  // World to screen pixels (origin bottom-left); z is the distance in front
  // of the camera along its view axis (negative behind it).
  Vector3 WorldToScreenPoint(Vector3 world) const;
  // Screen pixels plus a distance in front of the camera, to world.
  Vector3 ScreenToWorldPoint(Vector3 screen) const;
  // World to normalised viewport coordinates (0..1, origin bottom-left).
  Vector3 WorldToViewportPoint(Vector3 world) const;

  Matrix4x4 worldToCameraMatrix() const;
  bool Renders(int layer) const { return layer >= 0 && layer < 32 && ((cullingMask >> layer) & 1u); }

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace qm
