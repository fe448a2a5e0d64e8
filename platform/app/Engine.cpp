#include "platform/app/Engine.h"
#include "platform/services/Services.h"
#include "platform/services/WorldBoard.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include "platform/app/Window.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Application.h"
#include "platform/core/Clock.h"
#include "platform/core/EngineLog.h"
#include "platform/core/Files.h"
#include "platform/core/Input.h"
#include "platform/core/Random.h"
#include "platform/core/SceneHasher.h"
#include "platform/core/Time.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/TextRaster.h"
#include "platform/ui/UiSystem.h"

#include <nlohmann/json.hpp>

namespace qm {

namespace {
// Taken as the program is loaded, for the time to the first frame.
const auto kProgramStart = std::chrono::steady_clock::now();
double SecondsSinceStart() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - kProgramStart).count();
}

std::string DefaultDataDir() {
  char* p = SDL_GetPrefPath("Quillmere", "quillmere");
  std::string dir = p ? p : "./quillmere-data/";
  SDL_free(p);
  if (!dir.empty() && dir.back() == '/') dir.pop_back();
  return dir;
}

// The folder of the running program (from /proc/self/exe), or "".
std::string ProgramFolder() {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : exe.parent_path().string();
}

// The game's data: --assets when given; else the installed folder beside the
// program (../share/quillmere, so that a moved prefix still works); else, in
// a developer's build, the source tree's folder the build was made from. On failure `where` says every
// place looked and the option that sets it.
bool FindAssets(const std::string& given, std::string& where) {
  std::error_code ec;
  if (!given.empty()) {
    if (std::filesystem::is_directory(given, ec)) {
      where = given;
      return true;
    }
    where = "the data folder given with --assets, " + given + ", is not a folder";
    return false;
  }
  std::vector<std::string> places;
  const std::string program = ProgramFolder();
  if (!program.empty()) places.push_back(program + "/../share/quillmere");
  if (*QM_ASSETS_DIR) places.push_back(QM_ASSETS_DIR);  // a developer's build only
  for (const std::string& p : places)
    if (std::filesystem::is_regular_file(p + "/game.json", ec)) {
      where = std::filesystem::weakly_canonical(p, ec).string();
      if (ec) where = p;
      return true;
    }
  where = "cannot find the game's data (game.json) in";
  for (const std::string& p : places) where += " " + p + ";";
  where += " give the folder with --assets DIR";
  return false;
}

double NowSeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// FNV-1a over raw bytes: the trace compares whole scene states cheaply.
void Mix(uint64_t& h, const void* data, size_t n) {
  auto* b = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ULL;
}
}  // namespace

Engine::Engine(LaunchOptions options) : _options(std::move(options)) {
  Input::Reset();
  Application::ResetQuit();
  Application::ClearPauseListeners();
  Application::SetHeadless(_options.headless);
  {
    std::string where;
    if (FindAssets(_options.assetsDir, where)) {
      Application::SetAssetsPath(where);
    } else {
      _ok = false;
      _error = where;
    }
  }

  std::string data = _options.dataDir.empty() ? DefaultDataDir() : _options.dataDir;
  {
    std::string why;
    if (!Files::MakePrivateFolder(data, why)) {
      _ok = false;
      _error = "cannot use the data folder " + data + ": " + why;
    }
  }
  // One copy of the game a data folder: a second would write back what it
  // cached at its start over the first one's progress. The lock is taken
  // before anything in the folder is touched, and the kernel drops it when
  // the process ends, however it ends.
  if (_ok) {
    const std::string lockPath = data + "/quillmere.lock";
    // Without blocking: a FIFO in its place must not hang the start.
    _lockFd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0600);
    int openErr = errno;
    if (_lockFd < 0) _lockFd = ::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (_lockFd < 0 && ::access(data.c_str(), W_OK) == 0) {
      // The folder can be written, so a second copy could write over this
      // one's progress: without the lock the game does not start.
      _ok = false;
      _error = "cannot take the lock of the data folder: " + lockPath + " cannot be opened (" + std::strerror(openErr) +
               "); remove it or put it right, and start again";
      _dataFolderBusy = true;
    } else if (_lockFd >= 0 && ::flock(_lockFd, LOCK_EX | LOCK_NB) != 0) {
      const int lockErr = errno;
      ::close(_lockFd);
      _lockFd = -1;
      _ok = false;
      _dataFolderBusy = true;
      _error = lockErr == EWOULDBLOCK
                   ? "the game is already running with the data folder " + data + "; close that copy first"
                   : "cannot take the lock of the data folder: " + lockPath + " (" + std::strerror(lockErr) + ")";
    }
    // Without a lock file in a read-only folder nothing can be written, so a second copy loses nothing.
  }
  if (!_dataFolderBusy) Application::SetDataPath(data);
  if (_ok && !EngineLog::SetFile(data + "/quillmere.log")) {
    const std::string log = data + "/quillmere.log";
    EngineLog::Warning(Files::NotARegularFile(log)
                           ? Str("cannot write the log file ", log,
                                 ": it is not a regular file; it is left alone and the log goes to the terminal only")
                           : Str("cannot write the log file ", log, " (", std::strerror(errno),
                                 "); the log goes to the terminal only"));
  }
  if (_ok) {
    // Each session begins with what it is and how it was started.
    std::string line = "=== quillmere " QM_VERSION " starts";
    if (_options.args.empty()) line += " with no options";
    for (const std::string& a : _options.args)
      line += a.find_first_of(" \t'\"") == std::string::npos ? " " + a : " '" + a + "'";
    EngineLog::Info(line + " ===");
    EngineLog::Info("Game data from " + Application::assetsPath());
  }

  // Headless time is virtual: the local clock moves with the frames.
  if (!_options.clock.empty()) {
    auto probe = DateTime::ParseLocal(_options.clock, 0);
    int32_t offset = Clock::UtcOffsetAt(probe->utcTicks);
    Clock::UseVirtualClock(*DateTime::ParseLocal(_options.clock, offset));
  } else if (_options.headless) {
    int64_t now = Clock::SystemUtcTicks();
    Clock::UseVirtualClock({now, Clock::UtcOffsetAt(now)});
  } else {
    Clock::UseSystemClock();
  }

  if (_ok && !_options.traceFile.empty()) {
    _trace = std::fopen(_options.traceFile.c_str(), "w");
    if (!_trace) {
      _ok = false;
      _error = "cannot write the trace file " + _options.traceFile + ": " + std::strerror(errno);
    }
  }
  if (_ok && !_options.frameLogFile.empty()) {
    _frameLog = std::fopen(_options.frameLogFile.c_str(), "w");
    if (!_frameLog) {
      _ok = false;
      _error = "cannot write the frame log " + _options.frameLogFile + ": " + std::strerror(errno);
    }
  }
  if (_ok && !_options.headless) {
    Window::SetGeometryFile(Application::dataPath() + "/window.txt");
    _window = std::make_unique<Window>("Quillmere", 540, 960);
    if (!_window->ok()) {
      _ok = false;
      _windowFailed = true;
      _error = "cannot open a window: " + _window->error();
      _window.reset();
    }
  } else if (_options.headless) {
    Screen::SetSize(1080, 1920);
  }
  _services = std::make_unique<Services>();
  _scene = std::make_unique<Scene>();
  _scene->random().SetLaunchSeedFixed(_options.seed.has_value());
  _scene->random().InitState(_options.seed ? *_options.seed
                                           : static_cast<int32_t>(Clock::SystemUtcTicks() & 0x7fffffff));
  if (_ok) OpenOutputs();
}

void Engine::OpenOutputs() {
  std::string error;
  if (!Fonts::Check(error)) {
    _ok = false;
    _error = error;
    return;
  }
  // The sound opens first: SDL is left to the renderer's worker alone while
  // that makes the window's renderer.
  AudioSystem& audio = AudioSystem::Ensure(*_scene);
  if (!_options.headless && !audio.Open(error)) EngineLog::Warning(error + "; playing without sound");
  // Drawing: into the window every frame (its renderer made on a worker
  // while the scene is built), or offscreen at the screen's size only when
  // a screenshot wants a picture.
  RenderSystem& rs = RenderSystem::Ensure(*_scene);
  if (_window) {
    rs.OpenWindowAsync(_window->sdl(), _options.vsync);
  } else {
    if (!rs.OpenOffscreen(Screen::width(), Screen::height(), error)) {
      _ok = false;
      _error = error;
      return;
    }
    rs.drawEveryFrame = false;
  }
  // Pictures are written off the frame; a failure comes back here and fails the run.
  rs.onScreenshotDone = [this](const std::string&, bool ok, const std::string&) {
    if (!ok) _screenshotFailed = true;
  };
  UiSystem::Ensure(*_scene);
  SetScreenshotter([this](const std::string& path) {
    RenderSystem* r = RenderSystem::Find(*_scene);
    return r && r->ScreenshotLater(path);
  });
}

Engine::~Engine() {
  if (_trace) std::fclose(_trace);
  if (_frameLog) std::fclose(_frameLog);
  _traceHasher.reset();
  _scene.reset();
  // The store closes while the data folder is still ours.
  _services.reset();
  _window.reset();
  EngineLog::SetFile("");
  if (_lockFd >= 0) ::close(_lockFd);
}

bool Engine::PacedByDisplay() const {
  const RenderSystem* rs = RenderSystem::Find(*_scene);
  const RenderDevice* d = rs ? rs->device() : nullptr;
  if (!d || !d->vsync()) return false;
  const int hz = d->refreshRate();
  const double target = 1.0 / frameLength();
  return hz > 0 && std::fabs(hz - target) <= 0.1 * target;
}

double Engine::frameLength() const {
  int fps =
      _options.fps > 0 ? _options.fps : (_scene->time().targetFrameRate() > 0 ? _scene->time().targetFrameRate() : 60);
  return 1.0 / fps;
}

void Engine::StepFrame() {
  Input::BeginFrame();
  double dt;
  if (_options.headless) {
    dt = frameLength();
  } else {
    double now = NowSeconds();
    dt = _frames == 0 ? frameLength() : now - _lastTicks;
    _lastTicks = now;
    // The window's last frame may still be on its way to the screen.
    SettlePresent();
    if (_window && !_window->PumpEvents()) Application::Quit();
  }
  Clock::MoveVirtual(dt);
  _scene->Frame(dt);
  // Headless, the world board's answers due by the frame's end are in before the next frame.
  if (_options.headless)
    if (WorldBoard* board = _services->worldBoard()) board->Settle(_scene->time().realtimeSinceStartupAsDouble());
  ++_frames;
  if (_frames == 1 && !_options.headless) {
    SettlePresent();
    EngineLog::Info(Str("First frame shown after ", std::lround(SecondsSinceStart() * 1000.0), " ms"));
  }
  for (auto& r : _options.screenshots) {
    if (!r.done && _scene->time().unscaledTimeAsDouble() + 1e-9 >= r.time) {
      r.done = true;
      if (!TakeScreenshot(r.path)) _screenshotFailed = true;
    }
  }
  if (_trace) WriteTrace();
  if (_frameLog) {
    // What the player saw: the frame's real length and where the camera drew from.
    const Camera* cam = Camera::main(*_scene);
    std::fprintf(_frameLog, "%.6f %.5f\n", dt, cam ? cam->transform().position().x : 0.0f);
  }
}

void Engine::SettlePresent() {
  if (const RenderSystem* rs = RenderSystem::Find(*_scene); rs && rs->device()) rs->device()->Settle();
}

bool Engine::TakeScreenshot(const std::string& path) {
  if (!_screenshotter) {
    EngineLog::Warning("No renderer to take a screenshot for " + path);
    return false;
  }
  // Written off the frame: the outcome is reported when it is known.
  bool ok = _screenshotter(path);
  if (ok) EngineLog::Info(Str("Screenshot taken: ", path, " at game time ", _scene->time().time()));
  return ok;
}

void Engine::WriteTrace() {
  if (!_traceHasher) _traceHasher = std::make_unique<SceneHasher>(*_scene);
  uint64_t h = _traceHasher->Hash();
  // The random source too: a draw that differs shows up even before it moves anything.
  Random::State rs = _scene->random().GetState();
  Mix(h, &rs, sizeof rs);
  std::fprintf(_trace, "%lld %.6f %zu %016llx\n", static_cast<long long>(_scene->time().frameCount()),
               _scene->time().timeAsDouble(), _scene->objectCount(), static_cast<unsigned long long>(h));
}

bool Engine::FinishOutputs() {
  RenderSystem* rs = RenderSystem::Find(*_scene);
  std::string error;
  if (!_ok || !rs || rs->FinishOpening(error)) return _ok;
  _ok = false;
  _windowFailed = true;  // a window nothing can draw in is no window
  _error = error;
  return false;
}

int Engine::Run() {
  FinishOutputs();
  if (!_ok) {
    EngineLog::Error(_error);
    return 1;
  }
  if (_options.listButtons) {
    // One frame so that every start-up has run and the layout is known.
    StepFrame();
    if (UiSystem* ui = UiSystem::Find(*_scene))
      for (const auto& [name, live] : ui->AllButtonNames())
        std::printf("%s%s\n", name.c_str(), live ? "" : "\t(hidden)");
    std::fflush(stdout);
    return _exitCode;
  }
  double next = NowSeconds();
  while (!Application::quitRequested()) {
    if (_options.frames >= 0 && _frames >= _options.frames) break;
    // Half a frame of slack: time summed from frames drifts a little below the exact figure.
    if (_options.seconds >= 0 && _scene->time().realtimeSinceStartupAsDouble() + 0.5 * frameLength() > _options.seconds)
      break;
    StepFrame();
    if (!_options.headless) {
      // In step with a display refreshing near the frame rate, presenting
      // already waited; otherwise (or when the frame was not shown) pace to
      // the requested rate (about 60).
      const RenderSystem* rs = RenderSystem::Find(*_scene);
      if (PacedByDisplay() && rs && rs->presentedThisFrame()) {
        next = NowSeconds();
        continue;
      }
      next += frameLength();
      double now = NowSeconds();
      if (next > now)
        std::this_thread::sleep_for(std::chrono::duration<double>(next - now));
      else
        next = now;
    }
  }
  if (RenderSystem* rs = RenderSystem::Find(*_scene)) rs->FinishScreenshots();
  for (const auto& r : _options.screenshots)
    if (!r.done) {
      EngineLog::Error(Str("Screenshot not taken: ", r.path, " was due at game time ", r.time, ", the run ended at ",
                           _scene->time().timeAsDouble()));
      _screenshotFailed = true;
    }
  // A picture that was asked for and not written is a failed run; so is a
  // trace or frame log that did not reach its file whole.
  if (_screenshotFailed && _exitCode == 0) _exitCode = 1;
  for (auto [file, path] : {std::pair{&_trace, _options.traceFile}, std::pair{&_frameLog, _options.frameLogFile}}) {
    std::string why;
    if (!Files::CloseChecked(*file, path, why)) {
      EngineLog::Error(why);
      if (_exitCode == 0) _exitCode = 1;
    }
    *file = nullptr;
  }
  for (auto& f : _atExit) f();
  if (_options.headless) std::printf("summary %s\n", Summary().c_str());
  std::fflush(stdout);
  return _exitCode;
}

void Engine::AddSummary(std::function<std::string()> contributor) { _summary.push_back(std::move(contributor)); }

std::string Engine::Summary() const {
  nlohmann::json j;
  j["frames"] = _frames;
  j["game_time"] = std::round(_scene->time().timeAsDouble() * 1000.0) / 1000.0;
  for (auto& c : _summary) {
    nlohmann::json part = nlohmann::json::parse(c(), nullptr, false);
    if (part.is_object())
      for (auto it = part.begin(); it != part.end(); ++it) j[it.key()] = *it;
    else
      EngineLog::Error("a summary field is not a JSON object");
  }
  return j.dump();
}

}  // namespace qm
