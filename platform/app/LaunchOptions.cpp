/*
 * Turns the program's arguments into a LaunchOptions, stopping at the first argument it can't
 * accept with a one-line reason. ParseCommandLine walks the arguments once, splits off an inline
 * value, then looks the name up among the switches, the plain text options and last a chain of
 * options whose values are checked. The lookup helpers return pointers into the caller's struct,
 * so a match is written straight into its field. Numbers pass a strict shape test before the C
 * library converts them. Rules that span several options are checked after the walk.
 */
#include "platform/app/LaunchOptions.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "platform/core/Clock.h"
#include "platform/services/WorldBoard.h"

namespace qm {

namespace {
// Plain decimal only, as the usage writes numbers: an optional minus,
// digits, and for a time an optional fraction. strtoll and strtod alone
// would also take a leading space, a plus, hex, exponents and "inf".
bool PlainDecimal(const std::string& s, bool fraction) {
  // The size test comes first so that an empty string is never indexed.
  size_t i = s.size() > 0 && s[0] == '-' ? 1 : 0;
  const size_t digits = i;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
  // No digit was read: refuses "", "-" and ".5".
  if (i == digits) return false;
  if (fraction && i < s.size() && s[i] == '.') {
    // Holds the index just past the point, so that "2." is refused for having no digit there.
    const size_t point = ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    if (i == point) return false;
  }
  // Anything left over fails the whole string: "1e3" stops at the e, "0x10" at the x.
  return i == s.size();
}

// Accepts lo to hi inclusive and leaves out untouched on failure, so a field's default survives a
// bad value.
bool ParseInt64(const std::string& s, int64_t lo, int64_t hi, int64_t& out) {
  if (!PlainDecimal(s, false)) return false;
  char* end = nullptr;
  // strtoll sets errno on overflow but never clears it, so an old error would otherwise refuse a
  // good number.
  errno = 0;
  long long v = std::strtoll(s.c_str(), &end, 10);
  // On overflow strtoll returns the nearest limit, which can lie inside the range:
  // 9223372036854775808 would pass as INT64_MAX for --frames if errno were not tested.
  if (errno || *end || v < lo || v > hi) return false;
  out = v;
  return true;
}
// Has a lower bound only; like ParseInt64, it writes out only on success.
bool ParseDouble(const std::string& s, double lo, double& out) {
  if (!PlainDecimal(s, true)) return false;
  char* end = nullptr;
  errno = 0;
  double v = std::strtod(s.c_str(), &end);
  if (errno || *end || !std::isfinite(v) || v < lo) return false;
  out = v;
  return true;
}
}  // namespace

// The parser doesn't read this text, so an option added or renamed here must also be changed in
// Switch, TextOption or ParseCommandLine.
std::string UsageText() {
  return "usage: quillmere [options]\n"
         "  --headless               run without a window or sound device\n"
         "  --frames N               stop after N frames\n"
         "  --seconds S              stop after S seconds since start-up\n"
         "  --seed N                 seed the random source (32-bit integer); the course then\n"
         "                           depends on the seed alone\n"
         "  --data-dir DIR           keep saves, logs and traces in DIR\n"
         "  --fps N                  frame rate (headless: the fixed frame length)\n"
         "  --clock YYYY-MM-DDTHH:MM:SS  start the local clock at this time\n"
         "  --screenshot FILE@T      write a PNG of the frame shown at game time T (repeatable)\n"
         "  --input FILE             play an input script\n"
         "  --replay FILE            play a run record (.qmrun) in a data folder of its own and\n"
         "                           end with how the run ended (exit 5 when it differs)\n"
         "  --replay-path FILE       with --replay: write where the figure and rope went, step by\n"
         "                           step (.qmpath)\n"
         "  --replay-course FILE     with --replay: write the course's blocks up to where the run\n"
         "                           ended (JSON)\n"
         "  --board URL              rank runs on the world board at URL (http[s]://HOST[:PORT]);\n"
         "                           by default the BoardUrl setting, else the board stays local\n"
         "  --record FILE            record the input as a script\n"
         "  --autoplay               let the bot play\n"
         "  --ads always|never|flaky fill rate of the local ad network (default: assets/ads.json)\n"
         "  --vsync on|off           wait for the display's refresh in a window (default on; off\n"
         "                           paces frames by the clock alone)\n"
         "  --scene NAME             game (default), showcase, physics (a physics sandbox), course\n"
         "                           or wardrobe (every costume and backpack)\n"
         "  --assets DIR             read the game's data from DIR (by default ../share/quillmere\n"
         "                           beside the program, else the source tree's assets)\n"
         "  --trace FILE             write a per-frame trace of the scene\n"
         "  --frame-log FILE         write each frame's length and the main camera's x (pacing)\n"
         "  --list-buttons           print the name of every button and exit (needs no display)\n"
         "  --write-icon FILE        write the game's icon and exit: SVG when FILE ends in .svg, else a PNG\n"
         "                           (with --size N, 16 to 1024)\n"
         "  --debug-physics          draw colliders, joints and ray casts\n"
         "  --version                print the name and version, and exit\n"
         "  --help                   show this help\n"
         "  --                       end the options\n";
}

// QM_VERSION has to be a string literal, since the preprocessor's neighbouring literals are joined
// into one.
const char* VersionText() { return "quillmere " QM_VERSION "\n"; }

namespace {

// The options that only switch something on.
bool* Switch(std::string_view a, LaunchOptions& o) {
  if (a == "--headless") return &o.headless;
  if (a == "--help" || a == "-h") return &o.help;
  if (a == "--version") return &o.version;
  if (a == "--autoplay") return &o.autoplay;
  if (a == "--list-buttons") return &o.listButtons;
  if (a == "--debug-physics") return &o.debugPhysics;
  // Null means the name is not a switch, and the caller goes on to the next kind of option.
  return nullptr;
}

// The options whose value is kept as given (a path or a name).
std::string* TextOption(std::string_view a, LaunchOptions& o) {
  if (a == "--data-dir") return &o.dataDir;
  if (a == "--assets") return &o.assetsDir;
  if (a == "--input") return &o.inputFile;
  if (a == "--replay") return &o.replayFile;
  if (a == "--replay-path") return &o.replayPathFile;
  if (a == "--replay-course") return &o.replayCourseFile;
  if (a == "--record") return &o.recordFile;
  if (a == "--trace") return &o.traceFile;
  if (a == "--frame-log") return &o.frameLogFile;
  if (a == "--write-icon") return &o.writeIcon;
  if (a == "--scene") return &o.scene;
  return nullptr;
}

}  // namespace

// On failure o keeps whatever was set before the bad argument, so it is only meaningful when this
// returns true. A repeated option overwrites its earlier value, except --screenshot, which adds to
// a list.
bool ParseCommandLine(int argc, const char* const* argv, LaunchOptions& o, std::string& error) {
  // Skips the program's name; the min keeps the range valid and empty when argc is 0.
  o.args.assign(argv + std::min(argc, 1), argv + argc);
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    // "--" ends the options; the game takes no other arguments.
    if (a == "--") {
      // The assignment binds tighter than the comma, so this sets error and then returns false.
      // The same form is used for the errors below.
      if (i + 1 < argc) return error = "unexpected argument '" + std::string(argv[i + 1]) + "' after --", false;
      break;
    }
    // Both "--frames 10" and "--frames=10".
    std::string_view inlineValue;
    // Kept apart from inlineValue because "--input=" has an inline value that is empty, while
    // "--input" has none and takes the next argument.
    bool hasInline = false;
    if (a.starts_with("--")) {
      // Splits at the first '=', so "--input=a=b" gives the value "a=b".
      if (auto eq = a.find('='); eq != std::string_view::npos) {
        inlineValue = a.substr(eq + 1);
        a = a.substr(0, eq);
        hasInline = true;
      }
    }
    bool tookValue = false;
    // Fetches the current option's value, inline or from the next argument, and refuses an empty
    // one. Every option that takes a value must call it, as tookValue is what the check at the end
    // of the loop relies on.
    auto value = [&](std::string& out) -> bool {
      tookValue = true;
      if (hasInline) {
        out = inlineValue;
        if (out.empty()) error = std::string(a) + " needs a value";
        return !out.empty();
      }
      // A missing value must not swallow the next option.
      if (i + 1 >= argc || std::string_view(argv[i + 1]).starts_with("--")) {
        error = std::string(a) + " needs a value";
        return false;
      }
      // Moves the loop's own index, so the value is not read again as an option. A single dash is
      // let through, which is how "--seed -5" works.
      out = argv[++i];
      if (out.empty()) error = std::string(a) + " needs a value";
      return !out.empty();
    };
    std::string v;
    if (bool* on = Switch(a, o)) {
      *on = true;
    } else if (std::string* text = TextOption(a, o)) {
      if (!value(*text)) return false;
    } else if (a == "--frames") {
      if (!value(v)) return false;
      // The lower bound of 0 keeps the default of -1, no limit, from being typed.
      if (!ParseInt64(v, 0, INT64_MAX, o.frames))
        return error = "--frames needs a whole number >= 0, not '" + v + "'", false;
    } else if (a == "--seconds") {
      if (!value(v)) return false;
      if (!ParseDouble(v, 0, o.seconds)) return error = "--seconds needs a number >= 0, not '" + v + "'", false;
    } else if (a == "--seed") {
      if (!value(v)) return false;
      int64_t s;
      if (!ParseInt64(v, INT32_MIN, INT32_MAX, s))
        return error = "--seed needs a 32-bit integer, not '" + v + "'", false;
      // The range check above makes this narrowing lossless: 2147483648 has already been refused.
      o.seed = static_cast<int32_t>(s);
    } else if (a == "--fps") {
      if (!value(v)) return false;
      int64_t f;
      if (!ParseInt64(v, 1, 1000, f)) return error = "--fps needs a whole number in [1, 1000], not '" + v + "'", false;
      o.fps = static_cast<int>(f);
    } else if (a == "--clock") {
      if (!value(o.clock)) return false;
      // Only checks the form; the text itself is what stays in o.clock.
      if (!DateTime::ParseLocal(o.clock, 0))
        return error = "--clock needs YYYY-MM-DDTHH:MM:SS, not '" + o.clock + "'", false;
    } else if (a == "--screenshot") {
      if (!value(v)) return false;
      auto at = v.rfind('@');
      ScreenshotRequest r;
      // The npos test must come first: npos + 1 wraps to 0, and a bare "5" would then be read as a
      // time.
      if (at == std::string::npos || at == 0 || !ParseDouble(v.substr(at + 1), 0, r.time))
        return error = "--screenshot needs FILE@TIME with TIME in seconds, not '" + v + "'", false;
      r.path = v.substr(0, at);
      o.screenshots.push_back(r);
    } else if (a == "--ads") {
      if (!value(o.ads)) return false;
      if (o.ads != "always" && o.ads != "never" && o.ads != "flaky")
        return error = "--ads needs always, never or flaky, not '" + o.ads + "'", false;
    } else if (a == "--vsync") {
      if (!value(v)) return false;
      if (v != "on" && v != "off") return error = "--vsync needs on or off, not '" + v + "'", false;
      o.vsync = v == "on";
    } else if (a == "--size") {
      if (!value(v)) return false;
      int64_t n;
      if (!ParseInt64(v, 16, 1024, n))
        return error = "--size needs a whole number in [16, 1024], not '" + v + "'", false;
      o.iconSize = static_cast<int>(n);
    } else if (a == "--board") {
      if (!value(o.boardUrl)) return false;
      std::string why;
      if (!WorldBoard::ValidUrl(o.boardUrl, why)) return error = "--board: " + why, false;
    } else {
      // Uses argv[i] rather than a, which has lost any "=value"; the index has not moved, as no
      // value was taken. Stray words without dashes end here too.
      error = "unknown option '" + std::string(argv[i]) + "'";
      return false;
    }
    // Only a switch gets here without taking a value, so "--headless=no" is an error instead of
    // turning headless on.
    if (hasInline && !tookValue) {
      error = std::string(a) + " takes no value";
      return false;
    }
  }
  // Checked after the loop so that the options may come in any order.
  if (o.replayFile.empty() && !(o.replayPathFile.empty() && o.replayCourseFile.empty()))
    return error = "--replay-path and --replay-course go with --replay", false;
  return true;
}

}  // namespace qm
