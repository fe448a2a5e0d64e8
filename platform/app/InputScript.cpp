/*
 * Turns text scripts of timed input into events, plays them into a running scene, and records live
 * input in the same line format. Parsing checks each line and keeps the events in time order,
 * which lets the player walk them with a single index as the scene's unscaled time reaches them.
 * Due events go to Input or Application, or through the tap and locate callbacks for named
 * widgets. The recorder stamps its lines from the same unscaled time, and stops writing once it
 * has been finished.
 */
#include "platform/app/InputScript.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "platform/core/Application.h"
#include "platform/core/EngineLog.h"
#include "platform/core/Files.h"
#include "platform/core/Input.h"
#include "platform/core/Scene.h"

namespace qm {

namespace {
// The keys a script can press, by the names it writes them with.
constexpr std::pair<const char*, int32_t> kKeyNames[] = {
    {"Tab", Keys::Tab},       {"Shift+Tab", Keys::ShiftTab}, {"Return", Keys::Return}, {"Enter", Keys::Return},
    {"Space", Keys::Space},   {"Escape", Keys::Escape},      {"Up", Keys::Up},         {"Down", Keys::Down},
    {"Left", Keys::Left},     {"Right", Keys::Right},        {"F11", Keys::F11},       {"F12", Keys::F12},
    {"PageUp", Keys::PageUp}, {"PageDown", Keys::PageDown},
};
// Parse's check and the player's lookup both read this table, so a name added here works in both;
// the list in Parse's error message is typed by hand and has to follow.
constexpr std::pair<const char*, Input::PadButton> kPadButtons[] = {
    {"A", Input::PadButton::A},
    {"B", Input::PadButton::B},
    {"Start", Input::PadButton::Start},
    {"Up", Input::PadButton::Up},
    {"Down", Input::PadButton::Down},
    {"Left", Input::PadButton::Left},
    {"Right", Input::PadButton::Right},
    {"LB", Input::PadButton::LeftShoulder},
    {"RB", Input::PadButton::RightShoulder},
};
// Leaves `out` untouched when the name is unknown. The match is exact, including case.
bool PadButtonNamed(const std::string& name, Input::PadButton& out) {
  for (const auto& [n, b] : kPadButtons)
    if (name == n) {
      out = b;
      return true;
    }
  return false;
}
// 0 stands for "no such key": Parse refuses a name on it, so a key whose code is 0 could not be
// scripted.
int32_t KeyCode(const std::string& name) {
  for (const auto& [n, code] : kKeyNames)
    if (name == n) return code;
  return 0;
}
}  // namespace

namespace {
// Digits with at most one point: no sign, exponent, hexadecimal or "inf".
bool IsDecimal(const std::string& t) {
  bool digit = false, point = false;
  for (char c : t) {
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  // At least one digit is needed, so a lone "." fails while "5." and ".5" pass.
  return digit;
}
}  // namespace

// Stops at the first bad line and returns no events at all, with the line number in `error`. A
// text of only blank lines and comments is not a failure: it gives an empty list.
std::optional<std::vector<ScriptEvent>> InputScript::Parse(const std::string& text, std::string& error) {
  std::vector<ScriptEvent> out;
  std::istringstream in(text);
  std::string raw;
  int lineNo = 0;
  double last = 0;
  while (std::getline(in, raw)) {
    ++lineNo;
    // With no '#', find gives npos and substr keeps the whole line. A comment may also follow an
    // action, which means a widget name cannot contain '#'.
    std::string line = raw.substr(0, raw.find('#'));
    std::istringstream words(line);
    std::string t, verb, name, extra;
    if (!(words >> t)) continue;
    auto fail = [&](const std::string& why) {
      error = "line " + std::to_string(lineNo) + ": " + why;
      return std::nullopt;
    };
    if (!IsDecimal(t)) return fail("'" + t + "' is not a time in seconds (a decimal number >= 0, such as 2 or 0.25)");
    // strtod sets errno on a range error but does not clear it on success, so a value left by an
    // earlier call would make a good time look bad.
    errno = 0;
    double time = std::strtod(t.c_str(), nullptr);
    if (errno || !std::isfinite(time)) return fail("'" + t + "' is not a time in seconds (too large)");
    // Equal times are allowed and play in the order of the file. The player depends on this order,
    // since it stops at the first event that is not yet due.
    if (time < last) return fail("times must not go backwards (" + t + " after " + std::to_string(last) + ")");
    if (!(words >> verb))
      return fail("missing an action after the time: hold, release, back, tap NAME or drag NAME DX");
    ScriptEvent e;
    e.time = time;
    e.line = lineNo;
    // A new verb needs a branch here, a case in Format and one in the player, and a place in the
    // messages that list the actions.
    if (verb == "hold") {
      e.kind = ScriptEvent::Kind::Hold;
    } else if (verb == "release") {
      e.kind = ScriptEvent::Kind::Release;
    } else if (verb == "back") {
      e.kind = ScriptEvent::Kind::Back;
    } else if (verb == "blur") {
      e.kind = ScriptEvent::Kind::Blur;
    } else if (verb == "focus") {
      e.kind = ScriptEvent::Kind::Focus;
    } else if (verb == "minimise") {
      e.kind = ScriptEvent::Kind::Minimise;
    } else if (verb == "restore") {
      e.kind = ScriptEvent::Kind::Restore;
    } else if (verb == "tap") {
      e.kind = ScriptEvent::Kind::Tap;
      // One word is read, so a name cannot hold spaces: "1 tap Play Again" takes "Play" and then
      // fails on "Again" at the end-of-line check.
      if (!(words >> e.name)) return fail("tap needs the name of a button");
    } else if (verb == "key") {
      e.kind = ScriptEvent::Kind::Key;
      if (!(words >> e.name) || !KeyCode(e.name))
        return fail(
            "key needs the name of a key: Tab, Shift+Tab, Return, Space, Escape, Up, Down, Left, Right, "
            "PageUp, PageDown, F11 or F12");
    } else if (verb == "pad") {
      e.kind = ScriptEvent::Kind::Pad;
      // Used only to check the name; the event keeps the text, and the player looks the button up
      // again.
      Input::PadButton b;
      if (!(words >> e.name) || !PadButtonNamed(e.name, b))
        return fail("pad needs a button: A, B, Start, Up, Down, Left, Right, LB or RB");
    } else if (verb == "pad-hold") {
      e.kind = ScriptEvent::Kind::PadHold;
    } else if (verb == "pad-release") {
      e.kind = ScriptEvent::Kind::PadRelease;
    } else if (verb == "pad-plug") {
      e.kind = ScriptEvent::Kind::PadPlug;
    } else if (verb == "pad-unplug") {
      e.kind = ScriptEvent::Kind::PadUnplug;
    } else if (verb == "pad-axis") {
      e.kind = ScriptEvent::Kind::PadAxis;
      std::string v;
      if (!(words >> e.name >> v) || (e.name != "X" && e.name != "Y"))
        return fail("pad-axis needs X or Y and a value from -1 to 1");
      // The sign is taken off first because IsDecimal accepts none: "-0.5" is checked as "0.5" and
      // then negated. "+0.5" and "--1" are refused.
      const bool negative = !v.empty() && v[0] == '-';
      const std::string digits = negative ? v.substr(1) : v;
      if (!IsDecimal(digits)) return fail("'" + v + "' is not a value from -1 to 1");
      e.dx = static_cast<float>(std::strtod(digits.c_str(), nullptr)) * (negative ? -1.0f : 1.0f);
      if (!(std::fabs(e.dx) <= 1.0f)) return fail("'" + v + "' is not a value from -1 to 1");
    } else if (verb == "drag") {
      e.kind = ScriptEvent::Kind::Drag;
      std::string dx;
      if (!(words >> e.name >> dx)) return fail("drag needs the name of a widget and a distance in pixels");
      const bool negative = !dx.empty() && dx[0] == '-';
      const std::string digits = negative ? dx.substr(1) : dx;
      if (!IsDecimal(digits))
        return fail("'" + dx + "' is not a distance in pixels (a decimal number, such as 120 or -80)");
      e.dx = static_cast<float>(std::strtod(digits.c_str(), nullptr)) * (negative ? -1.0f : 1.0f);
      // The bound also turns away infinity, which strtod returns for a number too large for a
      // double.
      if (!(std::fabs(e.dx) <= 100000.0f)) return fail("'" + dx + "' is too far a drag");
    } else {
      return fail(
          "unknown action '" + verb +
          "' (hold, release, back, blur, focus, minimise, restore, tap NAME, drag NAME DX, key NAME, pad BUTTON, "
          "pad-hold, pad-release, pad-axis X|Y V, pad-plug or pad-unplug)");
    }
    if (words >> extra) return fail("unexpected '" + extra + "' at the end of the line");
    last = time;
    out.push_back(e);
  }
  return out;
}

std::optional<std::vector<ScriptEvent>> InputScript::Load(const std::string& path, std::string& error) {
  std::error_code ec;
  // The error_code form does not throw. A path that does not exist is simply not a folder, and
  // goes on to ReadAll, which supplies the reason.
  if (std::filesystem::is_directory(path, ec)) {
    error = "input script '" + path + "' is a folder, not a file";
    return std::nullopt;
  }
  std::string why;
  const std::optional<std::string> text = Files::ReadAll(path, Files::kScriptLimit, why);
  if (!text) {
    error = "input script " + why;
    return std::nullopt;
  }
  auto events = Parse(*text, error);
  if (!events) error = path + ": " + error;
  return events;
}

std::string InputScript::Format(const ScriptEvent& e) {
  // Nine decimals, so a time read back falls in the same frame (the player
  // allows 1e-9); trailing zeros past the third are dropped for the eye.
  char t[48];
  std::snprintf(t, sizeof t, "%.9f", e.time);
  // Zeros are cut from the end until three decimals remain: "2.500000000" becomes "2.500", while
  // "0.123456789" ends in no zero and stays whole.
  for (size_t n = std::strlen(t); n > 0 && t[n - 1] == '0' && std::strchr(t, '.') + 4 < t + n; --n) t[n - 1] = 0;
  switch (e.kind) {
    case ScriptEvent::Kind::Hold: return std::string(t) + " hold";
    case ScriptEvent::Kind::Release: return std::string(t) + " release";
    case ScriptEvent::Kind::Tap: return std::string(t) + " tap " + e.name;
    case ScriptEvent::Kind::Back: return std::string(t) + " back";
    case ScriptEvent::Kind::Blur: return std::string(t) + " blur";
    case ScriptEvent::Kind::Focus: return std::string(t) + " focus";
    case ScriptEvent::Kind::Minimise: return std::string(t) + " minimise";
    case ScriptEvent::Kind::Restore: return std::string(t) + " restore";
    case ScriptEvent::Kind::Key: return std::string(t) + " key " + e.name;
    case ScriptEvent::Kind::Pad: return std::string(t) + " pad " + e.name;
    case ScriptEvent::Kind::PadHold: return std::string(t) + " pad-hold";
    case ScriptEvent::Kind::PadRelease: return std::string(t) + " pad-release";
    case ScriptEvent::Kind::PadPlug: return std::string(t) + " pad-plug";
    case ScriptEvent::Kind::PadUnplug: return std::string(t) + " pad-unplug";
    case ScriptEvent::Kind::PadAxis: {
      char v[32];
      // %g keeps six significant digits, so 0.1234567 is written as 0.123457.
      std::snprintf(v, sizeof v, "%g", static_cast<double>(e.dx));
      return std::string(t) + " pad-axis " + e.name + " " + v;
    }
    case ScriptEvent::Kind::Drag: {
      char dx[32];
      std::snprintf(dx, sizeof dx, "%g", static_cast<double>(e.dx));
      return std::string(t) + " drag " + e.name + " " + dx;
    }
  }
  // Reached only if `kind` holds none of the listed values; the line then has a time and no
  // action.
  return t;
}

// Reports only the first tap whose name is not in `known`, with its script line; other kinds of
// event are passed over. Checking before the run saves finding a misspelt name when its time
// comes.
std::string InputScript::CheckButtonNames(const std::vector<ScriptEvent>& events,
                                          const std::vector<std::string>& known) {
  for (const ScriptEvent& e : events)
    if (e.kind == ScriptEvent::Kind::Tap && std::find(known.begin(), known.end(), e.name) == known.end())
      return "line " + std::to_string(e.line) + ": there is no button named '" + e.name +
             "' (--list-buttons prints them all)";
  return "";
}

// The same check for drags, kept apart because a drag names a widget, which need not be a button.
std::string InputScript::CheckDragNames(const std::vector<ScriptEvent>& events, const std::vector<std::string>& known) {
  for (const ScriptEvent& e : events)
    if (e.kind == ScriptEvent::Kind::Drag && std::find(known.begin(), known.end(), e.name) == known.end())
      return "line " + std::to_string(e.line) + ": there is no widget named '" + e.name + "' to drag";
  return "";
}

// A drag under way is moved on before new events are looked at. A drag due in the very frame the
// last one lets go is therefore accepted, while one due earlier fails the script.
void InputScriptPlayer::OnPumpEvents() {
  const double now = scene().time().unscaledTimeAsDouble();
  if (_drag) {
    // The mouse moves across the drag, then lets go at its end.
    Drag& d = *_drag;
    ++d.step;
    // The position is worked out from the start rather than added up, so the last step lands on
    // from.x + dx. With dx = 120, the pointer is 60 pixels along at half of kDragFrames; y does
    // not change.
    const Vector2 at{d.from.x + d.dx * static_cast<float>(d.step) / kDragFrames, d.from.y};
    Input::SetPointer(at);
    Input::Push({PointerEvent::Type::Move, PointerEvent::Source::Mouse, at, 0});
    if (d.step >= kDragFrames) {
      Input::Push({PointerEvent::Type::Up, PointerEvent::Source::Mouse, at, 0});
      _drag.reset();
    }
  }
  // One long frame can deliver several events, in order. The tolerance absorbs rounding in the
  // summed time: an event at 0.5 still fires when the clock reads 0.4999999999.
  while (_next < _events.size() && _events[_next].time <= now + 1e-9) {
    // The index moves on before the event is handled, so an event that fails is not tried again in
    // the next frame.
    const ScriptEvent& e = _events[_next++];
    // Holds arrive like the space bar: a press the UI hands to the play area.
    Vector2 centre{Screen::width() * 0.5f, Screen::height() * 0.5f};
    switch (e.kind) {
      case ScriptEvent::Kind::Hold:
        // Both the held state and the pointer event are set, and Release undoes both; changing one
        // without the other would leave them disagreeing.
        Input::SetScriptHeld(true);
        Input::Push({PointerEvent::Type::Down, PointerEvent::Source::Key, centre, -1});
        break;
      case ScriptEvent::Kind::Release:
        Input::SetScriptHeld(false);
        Input::Push({PointerEvent::Type::Up, PointerEvent::Source::Key, centre, -1});
        break;
      case ScriptEvent::Kind::Back: Input::PressKey(Keys::Escape); break;
      case ScriptEvent::Kind::Blur: Application::SetFocused(false); break;
      case ScriptEvent::Kind::Focus: Application::SetFocused(true); break;
      case ScriptEvent::Kind::Minimise: Application::SetPaused(true); break;
      case ScriptEvent::Kind::Restore: Application::SetPaused(false); break;
      // A key pressed and let go, as the window reports it (the space bar's
      // hold of the rope is `hold` and `release`).
      case ScriptEvent::Kind::Key: Input::PressKey(KeyCode(e.name)); break;
      // A pad button pressed and let go; A held and let go; the stick; a pad in and out.
      case ScriptEvent::Kind::Pad: {
        Input::PadButton b = Input::PadButton::A;
        // Parse has already refused unknown names, so the A above stays only for events built some
        // other way.
        PadButtonNamed(e.name, b);
        Input::PadPress(b, true);
        Input::PadPress(b, false);
        break;
      }
      case ScriptEvent::Kind::PadHold: Input::PadPress(Input::PadButton::A, true); break;
      case ScriptEvent::Kind::PadRelease: Input::PadPress(Input::PadButton::A, false); break;
      case ScriptEvent::Kind::PadAxis: Input::PadAxis(e.name == "X" ? 0 : 1, e.dx); break;
      case ScriptEvent::Kind::PadPlug: Input::PadPlugged("script pad"); break;
      case ScriptEvent::Kind::PadUnplug: Input::PadUnplugged("script pad"); break;
      case ScriptEvent::Kind::Drag: {
        // The text used when no `locate` is set; a callback that fails can replace it with its own
        // reason.
        std::string error = "no UI to drag '" + e.name + "'";
        Vector2 from;
        if (_drag || !locate || !locate(e.name, from, error)) {
          if (_drag) error = "a drag is still under way";
          EngineLog::Error(Str("input script line ", e.line, ": ", error));
          _failed = true;
          // Quit is only a request: the engine's loop looks at it before starting another frame,
          // so the other events due now are still played.
          Application::Quit();
          break;
        }
        Input::SetPointer(from);
        Input::Push({PointerEvent::Type::Down, PointerEvent::Source::Mouse, from, 0});
        // Only the press happens in this frame. Step 0 makes the first move come with the next
        // pump, and the release kDragFrames pumps after the press.
        _drag = Drag{from, e.dx, 0};
        break;
      }
      case ScriptEvent::Kind::Tap: {
        // As with drags, the default reason covers a missing callback, and `tap` can overwrite it.
        std::string error = "no UI to tap '" + e.name + "'";
        if (!tap || !tap(e.name, error)) {
          EngineLog::Error(Str("input script line ", e.line, ": ", error));
          _failed = true;
          Application::Quit();
        }
        break;
      }
    }
  }
}

InputRecorder::InputRecorder(std::string path) : _path(std::move(path)) {
  // Mode "w" empties an existing file. If it cannot be opened, _file stays null and the recording
  // methods do nothing.
  _file = std::fopen(_path.c_str(), "w");
  // The header starts with '#', so Parse skips it when the recording is played. Flushing it at
  // once brings out a write error at the start of the session.
  if (_file && (std::fputs("# recorded input: game time, action\n", _file) < 0 || std::fflush(_file) != 0))
    _failed = true;
}

InputRecorder::~InputRecorder() {
  // Closes the file only when Finish has not run, since Finish clears _file.
  if (_file) std::fclose(_file);
}

bool InputRecorder::Finish(std::string& error) {
  FILE* f = _file;
  // Cleared before closing, so that later taps and pumps write nothing and the destructor does not
  // close the file a second time.
  _file = nullptr;
  const bool closed = Files::CloseChecked(f, _path, error);
  // An earlier failed write spoils the recording even if the close succeeds. When the close itself
  // fails, its own message is kept.
  if (_failed && closed) error = Str(_path, ": cannot be written");
  return closed && !_failed;
}

// Flushed at once: a recording is whole up to the moment the game stops.
void InputRecorder::Write(const ScriptEvent& e) {
  // Needs an open file, which both callers check first. A failure is remembered in _failed for
  // Finish to report, and does not interrupt the game.
  if (std::fprintf(_file, "%s\n", InputScript::Format(e).c_str()) < 0 || std::fflush(_file) != 0) _failed = true;
}

void InputRecorder::RecordTap(const std::string& name) {
  if (!_file) return;
  ScriptEvent e{scene().time().unscaledTimeAsDouble(), ScriptEvent::Kind::Tap, name, 0};
  Write(e);
}

void InputRecorder::OnPumpEvents() {
  if (!_file) return;
  // Escape is written as `back`, which the player turns into the same key press.
  if (Input::KeyPressedThisFrame(Keys::Escape)) {
    ScriptEvent e{scene().time().unscaledTimeAsDouble(), ScriptEvent::Kind::Back, "", 0};
    Write(e);
  }
  // `heldSource`, when set, replaces the primary pointer state as the meaning of "held".
  bool held = heldSource ? heldSource() : Input::primaryHeld();
  // Only changes are written: a hold lasting 100 frames gives two lines, one `hold` and one
  // `release`.
  if (held == _held) return;
  _held = held;
  ScriptEvent e{scene().time().unscaledTimeAsDouble(), held ? ScriptEvent::Kind::Hold : ScriptEvent::Kind::Release, "",
                0};
  Write(e);
}

}  // namespace qm
