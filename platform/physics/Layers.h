#pragma once
// Physics layers by name, and which layers collide with which.
//
// A layer is an index 0..31 kept in SceneObject::layer; masks are 32-bit
// signed ints with bit i standing for layer i. Tags are plain strings on
// SceneObject::tag ("Player", "DeadlyTouch").

#include <cstdint>
#include <string_view>

namespace qm {

class Layers {
 public:
  static constexpr int Count = 32;

  // The index of a named layer, or -1 for a name no layer has.
  static int LayerIndex(std::string_view name);
  // The name of layer i ("" for an unnamed or out-of-range index).
  static std::string_view LayerName(int index);

  // A mask with the bits of every named layer; unknown names add nothing.
  template <class... Names>
  static int32_t LayerMask(Names... names) {
    uint32_t m = 0;
    ((m |= Bit(LayerIndex(std::string_view(names)))), ...);
    return static_cast<int32_t>(m);
  }
  static constexpr int32_t Everything = -1;

  // The collision matrix. Every pair collides until told otherwise.
  static void IgnoreLayerCollision(int a, int b, bool ignore = true);
  static bool GetIgnoreLayerCollision(int a, int b);
  static bool LayersCollide(int a, int b) { return !GetIgnoreLayerCollision(a, b); }
  // Back to "everything collides" (tests share the one matrix).
  static void ResetCollisionMatrix();
  // Increases on every matrix change, so worlds know to refilter.
  static uint32_t matrixVersion();

 private:
  static uint32_t Bit(int index) { return index >= 0 && index < Count ? (1u << index) : 0u; }
};

}  // namespace qm
