#pragma once
// The verifiers: a pool of workers, each replaying one record at a time with
// the game binary headless (`--replay`), in a folder of its own, under a
// time and memory limit and, where the system allows it, without a network.
// The queue is bounded: a record that finds it full is not taken.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace qm::board {

struct Replayed {
  enum class Outcome { Same, Differs, Refused, Failed };
  Outcome outcome = Outcome::Failed;
  // What the replay measured (Same and Differs).
  uint32_t distanceCm = 0, diamonds = 0, steps = 0;
  std::string ended;
  std::string reason;  // why it was refused or failed, in a line
  double seconds = 0;  // the replay's wall time
  // What a drawing of the run needs (Same only): where the figure went,
  // step by step (a checked .qmpath), and the course's blocks up to where
  // it ended (JSON). Empty when the replay wrote none within the bounds.
  std::string path, course;
  static constexpr size_t kMaxPathBytes = 8u << 20;
  static constexpr size_t kMaxCourseBytes = 4u << 20;
};

class Verifier {
 public:
  struct Limits {
    std::string game;
    int seconds = 30;
    int memoryMb = 1024;
    // The version the server ranks; a game that now says otherwise has
    // been replaced under the server.
    std::string version;
  };
  Verifier(Limits limits, int workers, int queue);
  ~Verifier();
  Verifier(const Verifier&) = delete;
  Verifier& operator=(const Verifier&) = delete;

  // Queues a record; nullopt when the queue is full.
  std::optional<std::future<Replayed>> Submit(std::string record);
  size_t waiting() const;
  const std::string& isolation() const { return _isolation; }

  // Replays one record now, on the calling thread.
  static Replayed Replay(const Limits& limits, const std::string& record);
  // The game's version ("0.12.0"), or empty with `error`.
  static std::string GameVersion(const std::string& game, std::string& error);

 private:
  void Work();
  Limits _limits;
  size_t _capacity;
  mutable std::mutex _mutex;
  std::condition_variable _wake;
  std::deque<std::pair<std::string, std::promise<Replayed>>> _jobs;
  std::vector<std::thread> _threads;
  size_t _busy = 0;  // jobs being replayed
  bool _stopping = false;
  std::string _isolation;
};

}  // namespace qm::board
