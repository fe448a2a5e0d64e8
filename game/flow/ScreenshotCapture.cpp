/*
 * Takes a picture in two chained routines, so that the canvas is hidden, the frame read and the
 * canvas shown again in that order. Capture hides the canvas and starts the first routine, which
 * waits for the frame to end, asks the renderer for the screenshot and starts the second to bring
 * the canvas back. The outcome arrives later, in a callback that puts up the notice.
 */
#include "game/flow/ScreenshotCapture.h"

#include <cstdio>
#include <filesystem>

#include "game/GameTexts.h"
#include "game/services/StartupNotice.h"
#include "platform/core/Application.h"
#include "platform/core/Clock.h"
#include "platform/core/Input.h"
#include "platform/render/RenderSystem.h"
#include "platform/services/UserFolders.h"
#include "platform/ui/Canvas.h"

namespace qm {

void ScreenshotCapture::Update() {
  if (Input::KeyPressedThisFrame(Keys::F12)) Capture();
}

void ScreenshotCapture::Capture() {
  // What was hidden already (the screens during WATCH) stays hidden after.
  if (canvas && canvas->enabled()) {
    _canvasWasOn = true;
    canvas->SetEnabled(false);
  }
  StartRoutine(CaptureAtEndOfFrame());
}

std::string ScreenshotCapture::PicturePath() {
  std::string folder = Application::headless() ? std::string() : UserFolders::Pictures();
  if (folder.empty()) folder = Application::dataPath();
  const DateTime now = Clock::Now();
  char stamp[40];
  std::snprintf(stamp, sizeof stamp, "quillmere-%04d-%02d-%02d-%02d-%02d-%02d", now.year(), now.month(), now.day(),
                now.hour(), now.minute(), now.second());
  // Never a name already taken: not on disk, nor by a picture of this second
  // still being written.
  int n = _pictureStamp == stamp ? _pictureCount + 1 : 1;
  auto named = [&](int i) {
    std::string p = folder;
    p += '/';
    p += stamp;
    if (i > 1) {
      p += '-';
      p += std::to_string(i);
    }
    p += ".png";
    return p;
  };
  // With an error code given, exists answers false on a failure instead of throwing, so a folder
  // that can't be read ends the search.
  std::error_code ec;
  while (std::filesystem::exists(named(n), ec)) ++n;
  // Remembered for the next call: a second picture within the same second starts at 2, so a name
  // ending in "-07.png" is followed by one ending in "-07-2.png".
  _pictureStamp = stamp;
  _pictureCount = n;
  return named(n);
}

Routine ScreenshotCapture::CaptureAtEndOfFrame() {
  co_await EndOfFrame{};
  if (RenderSystem* r = RenderSystem::Find(scene())) {
    const std::string path = PicturePath();
    // Read back now; scaled up and written off the frame.
    StartupNotice* n = notice;
    std::weak_ptr<bool> alive = n ? n->alive() : std::weak_ptr<bool>();
    const GameTexts& t = GameTexts::Or(texts);
    const std::string saved = t.pictureSaved, failed = t.pictureFailed;
    // The callback may run after this routine has ended, so it holds its own copies of the strings
    // and touches the notice only while the weak pointer still locks.
    r->ScreenshotLater(path, 4.0f, [n, alive, path, saved, failed](bool ok, const std::string& error) {
      if (n && alive.lock()) n->Show(GameTexts::Fill(ok ? saved : failed, ok ? path : error));
    });
  }
  StartRoutine(ReinstateCanvas());
  co_await EndOfFrame{};
}

Routine ScreenshotCapture::ReinstateCanvas() {
  co_await EndOfFrame{};
  if (canvas && _canvasWasOn) canvas->SetEnabled(true);
  _canvasWasOn = false;
  co_await EndOfFrame{};
}

}  // namespace qm
