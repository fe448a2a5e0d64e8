#pragma once
// Writes screenshots on a worker thread: the frame is read back on the game
// thread and handed over; scaling, encoding and writing happen off the frame.
// Pictures asked for while others are being written queue up and are all
// written, in order. The outcome of each is collected on the game thread.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qm {

class ScreenshotWriter {
 public:
  struct Done {
    std::string path;
    bool ok = false;
    std::string error;
  };

  ScreenshotWriter() = default;
  ~ScreenshotWriter();  // writes what is queued, then stops
  ScreenshotWriter(const ScreenshotWriter&) = delete;
  ScreenshotWriter& operator=(const ScreenshotWriter&) = delete;

  // Pixels are 0xRRGGBBAA, top row first; `scale` as for WriteFramePng.
  void Enqueue(std::string path, std::vector<uint32_t> pixels, int width, int height, float scale);
  // Hands every finished picture to `f` on the calling thread.
  void Collect(const std::function<void(const Done&)>& f);
  // Waits until everything queued is written, then collects.
  void Finish(const std::function<void(const Done&)>& f);
  // Pictures queued and not yet collected.
  int pending() const;

 private:
  struct Job {
    std::string path;
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    float scale = 1;
  };
  void Run();
  mutable std::mutex _mutex;
  std::condition_variable _wake, _idle;
  std::deque<Job> _jobs;
  std::vector<Done> _done;
  int _busy = 0;
  bool _stop = false;
  std::thread _thread;
};

}  // namespace qm
