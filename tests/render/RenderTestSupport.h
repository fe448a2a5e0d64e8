/*
 * Tests fill the scene through the Make helpers, and Pixel reads the drawn frame back as 8-bit
 * channels that Near compares with float colours. Pixel captures only while the buffer is empty,
 * so after changing the scene a test must clear pixels or call Capture before it reads again.
 */
#pragma once
// A small offscreen world for render tests: a scene with its render system
// drawing into a surface the size of the (test-sized) screen.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Input.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSystem.h"

namespace qm::test {

struct Rgba {
  int r, g, b, a;
};
// Red is in the top byte and alpha in the lowest: 0xff8000ff gives 255, 128, 0, 255.
inline Rgba Unpack(uint32_t p) {
  return {static_cast<int>(p >> 24), static_cast<int>((p >> 16) & 255), static_cast<int>((p >> 8) & 255),
          static_cast<int>(p & 255)};
}
// Within `tol` of a colour given in 0..1 floats.
inline bool Near(Rgba p, Color c, int tol = 12) {
  // Adding a half rounds to the nearest step: 0.5 becomes 128. Alpha is left out of the comparison
  // below.
  auto ch = [](float v) { return static_cast<int>(v * 255.0f + 0.5f); };
  return std::abs(p.r - ch(c.r)) <= tol && std::abs(p.g - ch(c.g)) <= tol && std::abs(p.b - ch(c.b)) <= tol;
}

class RenderFixture : public ::testing::Test {
 protected:
  static constexpr int W = 180, H = 320;

  void SetUp() override {
    // The screen size is shared by the whole process, so TearDown sets it again for later tests.
    Screen::SetSize(W, H);
    scene = std::make_unique<Scene>();
    rs = &RenderSystem::Ensure(*scene);
    std::string error;
    ASSERT_TRUE(rs->OpenOffscreen(W, H, error)) << error;
  }
  void TearDown() override {
    scene.reset();
    Screen::SetSize(1080, 1920);
  }

  // A camera at the origin looking down +z.
  Camera& MakeCamera(Color clear = {0, 0, 0, 1}, float fov = 60) {
    SceneObject& o = scene->CreateObject("Camera");
    o.tag = "MainCamera";
    Camera& c = o.AddComponent<Camera>();
    c.clearColor = clear;
    c.fieldOfView = fov;
    return c;
  }
  MeshRenderer& MakeBox(Vector3 pos, Vector3 size, Color color, bool lit = false) {
    SceneObject& o = scene->CreateObject("Box");
    o.transform().SetPosition(pos);
    auto mat = Material::Create("m", color);
    // Unlit by default, so that the drawn pixel can be compared with the given colour directly.
    mat->lit = lit;
    return o.AddComponent<MeshRenderer>(MeshBuilder::Box(size), mat);
  }
  Rgba Pixel(int x, int y) {
    if (pixels.empty()) Capture();
    // Pixels lie row by row: at width 180, (90, 160) is entry 160 * 180 + 90 = 28890.
    return Unpack(pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]);
  }
  void Capture() {
    ASSERT_TRUE(rs->Capture(pixels, width, height));
    ASSERT_EQ(width, W);
    ASSERT_EQ(height, H);
  }

  std::unique_ptr<Scene> scene;
  // Not owned; it must not be used once the scene is reset.
  RenderSystem* rs = nullptr;
  std::vector<uint32_t> pixels;
  int width = 0, height = 0;
};

}  // namespace qm::test
