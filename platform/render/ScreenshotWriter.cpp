/*
 * Writes pictures as PNG files on one worker thread. Enqueue starts that thread with the first
 * job; Run takes jobs in order and leaves each outcome in a list, which Collect or Finish hands to
 * the callback on the caller's thread. One mutex guards both lists, the busy count and the stop
 * flag.
 */
#include "platform/render/ScreenshotWriter.h"

#include <SDL.h>

#include "platform/render/PngFile.h"

namespace qm {

ScreenshotWriter::~ScreenshotWriter() {
  {
    std::lock_guard<std::mutex> lock(_mutex);
    _stop = true;
  }
  _wake.notify_all();
  if (_thread.joinable()) _thread.join();
}

void ScreenshotWriter::Enqueue(std::string path, std::vector<uint32_t> pixels, int width, int height, float scale) {
  {
    std::lock_guard<std::mutex> lock(_mutex);
    _jobs.push_back({std::move(path), std::move(pixels), width, height, scale});
    if (!_thread.joinable()) _thread = std::thread([this] { Run(); });
  }
  _wake.notify_one();
}

void ScreenshotWriter::Run() {
  std::unique_lock<std::mutex> lock(_mutex);
  for (;;) {
    _wake.wait(lock, [this] { return _stop || !_jobs.empty(); });
    if (_jobs.empty()) {
      // Stopping, and nothing left to write. SDL keeps per-thread state
      // (its error text) for threads it did not start: let it go.
      lock.unlock();
      SDL_TLSCleanup();
      return;
    }
    Job job = std::move(_jobs.front());
    _jobs.pop_front();
    // Counts the job while it is in neither list, so Finish and pending still see it while the
    // lock is released for writing.
    ++_busy;
    lock.unlock();
    Done d{job.path, false, ""};
    d.ok = WriteFramePng(job.path, job.width, job.height, job.pixels, job.scale, d.error);
    lock.lock();
    --_busy;
    _done.push_back(std::move(d));
    _idle.notify_all();
  }
}

void ScreenshotWriter::Collect(const std::function<void(const Done&)>& f) {
  std::vector<Done> done;
  {
    std::lock_guard<std::mutex> lock(_mutex);
    if (_done.empty()) return;
    // Swapped out so that f runs without the lock and may itself call Enqueue or pending, which
    // take the same non-recursive mutex.
    done.swap(_done);
  }
  for (const Done& d : done) f(d);
}

void ScreenshotWriter::Finish(const std::function<void(const Done&)>& f) {
  {
    std::unique_lock<std::mutex> lock(_mutex);
    _idle.wait(lock, [this] { return _jobs.empty() && _busy == 0; });
  }
  Collect(f);
}

int ScreenshotWriter::pending() const {
  std::lock_guard<std::mutex> lock(_mutex);
  return static_cast<int>(_jobs.size()) + _busy + static_cast<int>(_done.size());
}

}  // namespace qm
