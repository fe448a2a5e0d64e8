#pragma once
// The engine loop around the scene: window or headless, frame pacing, the
// virtual clock of headless runs, limits, screenshots and the run summary.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/app/LaunchOptions.h"
#include "platform/core/Scene.h"

namespace qm {

class SceneHasher;

class SceneObject;
class Services;
class Window;

class Engine {
 public:
  explicit Engine(LaunchOptions options);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  Scene& scene() { return *_scene; }
  // The game's store, ad network, reminders and analytics, opened on first
  // use; they outlive the scene that uses them.
  Services& services() { return *_services; }
  const LaunchOptions& options() const { return _options; }
  Window* window() const { return _window.get(); }
  bool headless() const { return _options.headless; }
  // False when the engine cannot run (no window, no data folder, ...); error() says why.
  bool ok() const { return _ok; }
  // The one failure a caller may answer by running headless instead.
  bool windowFailed() const { return _windowFailed; }
  const std::string& error() const { return _error; }

  // The window's renderer is made on a worker while the caller builds the
  // scene; this waits for it (Run does too). False, with error() and
  // windowFailed() set, when it could not be made.
  bool FinishOutputs();
  // Runs frames until quit or a limit; returns the process exit code.
  int Run();
  // One frame of the loop (events, the scene's frame, screenshots, trace).
  void StepFrame();
  // Length of a headless frame in seconds.
  double frameLength() const;
  bool PacedByDisplay() const;
  int64_t framesRun() const { return _frames; }

  // Fields of the `summary` line printed at the end of headless runs: each
  // contributor returns a JSON object as text, whose members join the line.
  void AddSummary(std::function<std::string()> contributor);
  // The summary object as JSON text.
  std::string Summary() const;
  // Writes a PNG of the current frame; set by the renderer.
  void SetScreenshotter(std::function<bool(const std::string& path)> f) { _screenshotter = std::move(f); }
  bool TakeScreenshot(const std::string& path);
  // Called once before Run() returns, e.g. to flush recordings.
  void AtExit(std::function<void()> f) { _atExit.push_back(std::move(f)); }
  void SetExitCode(int code) { _exitCode = code; }

 private:
  void WriteTrace();
  // Waits until the window's last frame, presented on a worker, is shown.
  void SettlePresent();
  void OpenOutputs();

  LaunchOptions _options;
  std::unique_ptr<Window> _window;
  std::unique_ptr<Services> _services;
  std::unique_ptr<Scene> _scene;
  bool _ok = true;
  bool _windowFailed = false;
  std::string _error;
  int64_t _frames = 0;
  double _lastTicks = 0;
  std::vector<std::function<std::string()>> _summary;
  std::vector<std::function<void()>> _atExit;
  std::function<bool(const std::string&)> _screenshotter;
  FILE* _trace = nullptr;
  FILE* _frameLog = nullptr;
  std::unique_ptr<SceneHasher> _traceHasher;  // made with the trace; goes before the scene
  int _exitCode = 0;
  int _lockFd = -1;
  bool _dataFolderBusy = false;
  bool _screenshotFailed = false;
};

}  // namespace qm
