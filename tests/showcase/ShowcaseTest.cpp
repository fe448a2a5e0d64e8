// The showcase scene run headless in-process, and the game binary's
// screenshot and button-list flags on it.

#include <gtest/gtest.h>

#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/Scenes.h"
#include "platform/app/Engine.h"
#include "platform/core/Input.h"
#include "platform/core/Scene.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"

namespace qm::test {

namespace fs = std::filesystem;

// Renders and operates the showcase scene in a headless engine, then runs the built game as a
// separate process to try its command-line flags. In the fixture, SetUp builds the scene with a
// fixed seed and its own data folder; tests step frames and then read pixels from a capture or
// text from labels after sending pointer events. The binary test uses none of this: RunGame starts
// the program, gathers its output and returns its exit code, and the test is skipped when no
// binary is found.
class ShowcaseFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep runs that happen side by side out of each other's
    // folders.
    dir = fs::temp_directory_path() / ("qm-showcase-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
    LaunchOptions o;
    o.headless = true;
    o.seed = 1;
    o.scene = "showcase";
    o.dataDir = dir.string();
    engine = std::make_unique<Engine>(o);
    ASSERT_TRUE(engine->ok()) << engine->error();
    std::string error;
    ASSERT_TRUE(BuildScene(*engine, error)) << error;
  }
  void TearDown() override {
    // The engine goes before the folder it was given for its data is removed.
    engine.reset();
    fs::remove_all(dir);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine->StepFrame();
  }
  // 0xRRGGBBAA at (x, y) from the top-left of the 1080x1920 frame.
  uint32_t At(int x, int y) {
    // Captured on the first call only: later calls read that same picture, even if more frames
    // have been stepped since.
    if (pixels.empty()) {
      int w, h;
      EXPECT_TRUE(RenderSystem::Find(engine->scene())->Capture(pixels, w, h));
      EXPECT_EQ(w, 1080);
      EXPECT_EQ(h, 1920);
    }
    // Rows are stored one after another from the top, so (540, 644) is at 644 * 1080 + 540 =
    // 696060.
    return pixels[static_cast<size_t>(y) * 1080 + static_cast<size_t>(x)];
  }
  // Red is the top byte and alpha the lowest: 0x1A243DFF gives 26, 36 and 61.
  static int R(uint32_t p) { return static_cast<int>(p >> 24); }
  static int G(uint32_t p) { return static_cast<int>((p >> 16) & 255); }
  static int B(uint32_t p) { return static_cast<int>((p >> 8) & 255); }
  // The object must exist and is used without a check; it may be inactive.
  Text* Label(const char* name) { return engine->scene().FindIncludingInactive(name)->GetComponent<Text>(); }

  fs::path dir;
  std::unique_ptr<Engine> engine;
  std::vector<uint32_t> pixels;
};

TEST_F(ShowcaseFixture, TheBoxTheBarsFillAndTheRawImageStandWhereExpected) {
  Frames(120);
  // The big red box turns about the middle of the upper screen.
  uint32_t box = At(540, 644);
  // The box turns, so its shade is not fixed; the test asks only that red clearly outweighs green
  // and blue.
  EXPECT_GT(R(box), 120);
  EXPECT_LT(G(box), R(box) / 2);
  EXPECT_LT(B(box), R(box) / 2);
  // The bar: filled green on its left 65%, empty (dark) on the right.
  uint32_t filled = At(300, 1500), empty = At(900, 1500);
  EXPECT_GT(G(filled), 180);
  EXPECT_LT(R(filled), 100);
  EXPECT_LT(G(empty), 60);
  // The raw image shows the room camera's backdrop, not the game camera's sky.
  uint32_t room = At(100, 1080);
  // Each channel is the colour's fraction times 255: 0.55 gives 140, 0.35 gives 89 and 0.75 gives
  // 191.
  EXPECT_NEAR(R(room), 140, 12);  // 0.55, 0.35, 0.75
  EXPECT_NEAR(G(room), 89, 12);
  EXPECT_NEAR(B(room), 191, 12);
  uint32_t sky = At(10, 1900);
  EXPECT_NEAR(R(sky), 26, 6);  // 0.10, 0.14, 0.24
  EXPECT_NEAR(B(sky), 61, 6);
}

TEST_F(ShowcaseFixture, TheButtonChangesALabelAndTheCatcherTakesTheRest) {
  Frames(2);
  std::string error;
  ASSERT_TRUE(UiSystem::Find(engine->scene())->TapButton("Showcase Button", error)) << error;
  EXPECT_EQ(Label("Click Label")->text, "Clicked 1 time");
  // A press on empty screen goes to the catcher.
  UiSystem::Find(engine->scene())->Route({PointerEvent::Type::Down, PointerEvent::Source::Touch, {540, 1100}, 1});
  EXPECT_EQ(Label("Catcher Label")->text, "Catcher presses: 1");
  EXPECT_EQ(Label("Click Label")->text, "Clicked 1 time");
}

TEST_F(ShowcaseFixture, SwipingTurnsThePage) {
  Frames(2);
  // The pages sit right of centre, 1130 px from the top: 790 from the bottom.
  Vector2 p{850, 790};
  UiSystem& ui = *UiSystem::Find(engine->scene());
  ui.Route({PointerEvent::Type::Down, PointerEvent::Source::Mouse, p, 0});
  Frames(1);
  // Press, 150 px drag to the left and release fall in separate frames, so the page sees a
  // movement over time; the 40 frames afterwards let the turn finish.
  ui.Route({PointerEvent::Type::Move, PointerEvent::Source::Mouse, {p.x - 150, p.y}, 0});
  Frames(1);
  ui.Route({PointerEvent::Type::Up, PointerEvent::Source::Mouse, {p.x - 150, p.y}, 0});
  Frames(40);
  EXPECT_EQ(Label("Page Label")->text, "Page 2 of 3");
}

// The game binary itself: the flags, headless.
std::string Binary() {
  const char* q = std::getenv("QM_QUILLMERE");
  return q ? q : "";
}

int RunGame(const std::string& args, std::string& out) {
  // Error output is merged in, so messages from either stream can be searched for and shown when a
  // check fails.
  std::string cmd = Binary() + " " + args + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return -1;
  char buf[512];
  while (fgets(buf, sizeof buf, p)) out += buf;
  // Reached once the output has been read to its end. pclose gives a wait status, not the exit
  // code: a normal exit with 3 returns 3, while a process ended by a signal returns -1.
  int status = pclose(p);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ShowcaseBinary, ScreenshotFlagWritesThePngsHeadless) {
  if (Binary().empty() || !fs::exists(Binary())) GTEST_SKIP() << "the game binary is not built";
  fs::path dir = fs::temp_directory_path() / ("qm-shot-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::string out;
  std::string a = (dir / "a.png").string(), b = (dir / "b.png").string();
  int code = RunGame("--headless --scene showcase --frames 40 --data-dir " + dir.string() + " --screenshot " + a +
                         "@0.1 --screenshot " + b + "@0.5",
                     out);
  EXPECT_EQ(code, 0) << out;
  for (const std::string& f : {a, b}) {
    SDL_Surface* s = IMG_Load(f.c_str());
    ASSERT_NE(s, nullptr) << f << ": " << IMG_GetError() << "\n" << out;
    EXPECT_EQ(s->w, 1080);
    EXPECT_EQ(s->h, 1920);
    SDL_FreeSurface(s);
  }
  EXPECT_NE(out.find("Screenshot written: " + a), std::string::npos) << out;

  // RunGame appends to the string, so text from the first run would otherwise still be there.
  out.clear();
  EXPECT_EQ(RunGame("--headless --scene showcase --list-buttons --data-dir " + dir.string(), out), 0) << out;
  // The newline is part of the match: the button's name has to end its line.
  EXPECT_NE(out.find("Showcase Button\n"), std::string::npos) << out;
  fs::remove_all(dir);
}

}  // namespace qm::test
