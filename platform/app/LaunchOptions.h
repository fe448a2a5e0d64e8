#pragma once
// The command line of the game.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qm {

struct ScreenshotRequest {
  std::string path;
  double time = 0;  // game time in seconds
  bool done = false;
};

struct LaunchOptions {
  bool headless = false;
  int64_t frames = -1;  // stop after this many frames (-1: no limit)
  double seconds = -1;  // stop after this much time since start-up (-1: no limit)
  std::optional<int32_t> seed;
  std::string dataDir;  // empty: the user's data folder
  int fps = 0;          // 0: the game's requested rate
  std::string clock;    // "YYYY-MM-DDTHH:MM:SS" local; empty: the system clock
  std::vector<ScreenshotRequest> screenshots;
  std::string inputFile;
  std::string replayFile;  // a run record to play (in a fresh data folder of its own)
  // With --replay: where the figure went, step by step (a .qmpath), and the
  // course up to where the run ended (JSON), written when the run ends.
  std::string replayPathFile, replayCourseFile;
  std::string boardUrl;  // the world board's server; empty: the BoardUrl setting, else the local board
  std::string recordFile;
  std::string traceFile;
  std::string frameLogFile;  // each frame's real length and the main camera's x
  bool autoplay = false;
  std::string ads;    // always | never | flaky; empty: the fill of assets/ads.json
  bool vsync = true;  // a window waits for the display's refresh when it offers one
  std::string scene = "game";
  std::string assetsDir;
  bool listButtons = false;
  std::string writeIcon;  // write the game's icon as a PNG here and exit
  int iconSize = 256;
  bool debugPhysics = false;
  bool help = false;
  bool version = false;
  std::vector<std::string> args;  // the command line as given, for the log's session header  // --version: print the
                                  // name and version, and exit
};

// Parses argv. On failure returns false with a one-line reason in `error`.
bool ParseCommandLine(int argc, const char* const* argv, LaunchOptions& out, std::string& error);
std::string UsageText();
// "quillmere 0.12.0" and a newline.
const char* VersionText();

}  // namespace qm
