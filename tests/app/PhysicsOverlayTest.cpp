// --debug-physics end to end: the physics sandbox drawn by the overlay, and
// nothing drawn without the flag.

#include <SDL.h>
#include <SDL_image.h>

#include "AppTestSupport.h"

namespace qm::test {
namespace {

// Pixels of the overlay's static-collider green in a screenshot.
int GreenPixels(const std::string& file) {
  SDL_Surface* raw = IMG_Load(file.c_str());
  // A screenshot that cannot be loaded gives -1, which fails both the "more than 2000" and the
  // "exactly 0" check.
  if (!raw) return -1;
  // RGBA32 puts the bytes in the order red, green, blue, alpha on every platform, which the
  // indexing below relies on.
  SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(raw);
  int n = 0;
  auto* px = static_cast<const uint8_t*>(s->pixels);
  for (int y = 0; y < s->h; ++y)
    for (int x = 0; x < s->w; ++x) {
      // Rows are pitch bytes apart, which can be more than four times the width.
      const uint8_t* p = px + y * s->pitch + x * 4;
      // Green has to stand out as well as be bright: (100, 200, 100) counts, but (165, 180, 100)
      // does not, since 180 is not above 165 + 40.
      if (p[1] > 160 && p[0] < 170 && p[2] < 170 && p[1] > p[0] + 40) ++n;
    }
  SDL_FreeSurface(s);
  return n;
}

TEST(PhysicsOverlay, DrawsTheSandboxOnlyWithTheFlag) {
  if (GameBinary().empty()) GTEST_SKIP() << "QM_QUILLMERE is not set (run through ctest)";
  TempDir tmp;
  // The picture is taken at 1.5 s, inside the 2 s run.
  RunResult on = RunGame({"--headless", "--scene", "physics", "--debug-physics", "--seconds", "2", "--data-dir",
                          tmp / "data", "--screenshot", tmp / "on.png@1.5"},
                         tmp.path());
  ASSERT_EQ(on.exitCode, 0) << on.err;
  EXPECT_NE(on.out.find("\"hooks\":"), std::string::npos) << on.out;
  EXPECT_EQ(on.out.find("\"hooks\":0"), std::string::npos) << "the body hooked the ceiling\n" << on.out;
  RunResult off = RunGame({"--headless", "--scene", "physics", "--seconds", "2", "--data-dir", tmp / "data",
                           "--screenshot", tmp / "off.png@1.5"},
                          tmp.path());
  ASSERT_EQ(off.exitCode, 0) << off.err;
  EXPECT_GT(GreenPixels(tmp / "on.png"), 2000);
  EXPECT_EQ(GreenPixels(tmp / "off.png"), 0);
}

}  // namespace
}  // namespace qm::test
