#pragma once
// Input scripts: a game played from a text file, one event a line:
//
//   0.5 hold          # press the primary button (as the space bar does)
//   1.25 release
//   3 tap PlayButton  # press and release the button whose object is named so
//   4 back            # what Escape (a phone's back button) does
//   5 blur            # the window loses focus ("focus" gives it back)
//   6 minimise        # the window is minimised ("restore" brings it back)
//
// T is game time in seconds as it would run unpaused (time goes on while a
// paused game stands still).
//
// Times are decimal ("2", "0.25"); '#' starts a comment; blank lines are skipped.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Scene.h"

namespace qm {

struct ScriptEvent {
  enum class Kind {
    Hold,
    Release,
    Tap,
    Back,
    Drag,
    Blur,
    Focus,
    Minimise,
    Restore,
    Key,
    Pad,
    PadHold,
    PadRelease,
    PadAxis,
    PadPlug,
    PadUnplug
  };
  double time = 0;
  Kind kind = Kind::Hold;
  std::string name;  // for taps, drags, keys, pad buttons and axes
  int line = 0;
  float dx = 0;  // for drags: pixels to the right (negative: to the left)
};

class InputScript {
 public:
  // Parses a whole script. On failure returns nullopt with "line N: reason".
  static std::optional<std::vector<ScriptEvent>> Parse(const std::string& text, std::string& error);
  static std::optional<std::vector<ScriptEvent>> Load(const std::string& path, std::string& error);
  static std::string Format(const ScriptEvent& e);
  // The first tap whose button is not among `known`, as "line N: ...", or "".
  static std::string CheckButtonNames(const std::vector<ScriptEvent>& events, const std::vector<std::string>& known);
  // The same for drags, against the names of the widgets on screen or hidden.
  static std::string CheckDragNames(const std::vector<ScriptEvent>& events, const std::vector<std::string>& known);
};

// Plays a script into the engine's input at the start of each frame.
class InputScriptPlayer : public SceneSystem {
 public:
  explicit InputScriptPlayer(std::vector<ScriptEvent> events) : _events(std::move(events)) {}
  // Taps are handed to this (the UI finds the button by name); false with a reason stops the run.
  std::function<bool(const std::string& name, std::string& error)> tap;
  // Drags start at the centre of the widget this finds (screen pixels); false with a reason stops the run.
  std::function<bool(const std::string& name, Vector2& centre, std::string& error)> locate;
  void OnPumpEvents() override;
  bool finished() const { return _next >= _events.size(); }
  // True once a line could not be played (a button not there to tap): the
  // script stopped the game, and the run is a bad input.
  bool failed() const { return _failed; }
  double lastEventTime() const { return _events.empty() ? 0.0 : _events.back().time; }

 private:
  std::vector<ScriptEvent> _events;
  size_t _next = 0;
  bool _failed = false;
  // A drag under way: the mouse moves across it over a few frames.
  struct Drag {
    Vector2 from;
    float dx = 0;
    int step = 0;
  };
  std::optional<Drag> _drag;
  static constexpr int kDragFrames = 8;
};

// Writes the primary button's holds and releases, Escape presses (as back),
// and the taps reported to it, as a script.
class InputRecorder : public SceneSystem {
 public:
  explicit InputRecorder(std::string path);
  ~InputRecorder() override;
  void RecordTap(const std::string& name);
  // Where a hold is seen: by default the primary button; the game gives the
  // play area, so that presses on buttons are recorded as taps only.
  std::function<bool()> heldSource;
  void OnPumpEvents() override;
  bool ok() const { return _file != nullptr; }
  // Closes the recording; false with `error` naming the file when any of it
  // did not reach the disk.
  bool Finish(std::string& error);

 private:
  void Write(const ScriptEvent& e);
  std::string _path;
  FILE* _file = nullptr;
  bool _failed = false;
  bool _held = false;
};

}  // namespace qm
