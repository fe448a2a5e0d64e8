#pragma once
// F12 takes a clean picture: the screens' canvas stops drawing for the frame
// it is read back from (its screens, countdowns and the chest go on running),
// and comes back the frame after. The picture is written at four times the
// screen's resolution, off the frame, under a name of its own, and the player
// is told where it went.

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Routine.h"

namespace qm {

class Canvas;
class StartupNotice;
struct GameTexts;

class ScreenshotCapture : public Component {
 public:
  // Editor-set.
  Canvas* canvas = nullptr;          // hidden for the picture
  StartupNotice* notice = nullptr;   // says where the picture went
  const GameTexts* texts = nullptr;  // and in which words

  void Update() override;
  void Capture();
  // Where the next picture goes: the desktop's Pictures folder in a window,
  // the data folder headless (and where the desktop names none), so that
  // test runs keep to their folder; a name by date and time never taken.
  std::string PicturePath();

 private:
  Routine CaptureAtEndOfFrame();
  Routine ReinstateCanvas();
  std::string _pictureStamp;  // the second of the last picture's name, and how many had it
  int _pictureCount = 0;
  bool _canvasWasOn = false;
};

}  // namespace qm
