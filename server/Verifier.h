#pragma once
// The verifiers: a pool of workers, each taking the runs of the queue table
// (see Queue.h) one at a time and replaying it with the game binary headless
// (`--replay`), in a folder of its own, under a time and memory limit and,
// where the system allows it, without a network.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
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
    int leaseSeconds = 60;  // how long a taken run is this verifier's
  };
  // `workers` threads taking the runs of `gameVersion` from the queue of
  // `db`, woken by the queue's notices at `databaseUrl`. No workers: the
  // isolation is still probed, nothing is taken.
  Verifier(Limits limits, class Database& db, const std::string& databaseUrl, int workers, std::string gameVersion);
  // A replay under way is called off and its run given back to the queue.
  ~Verifier();
  Verifier(const Verifier&) = delete;
  Verifier& operator=(const Verifier&) = delete;

  const std::string& isolation() const { return _isolation; }

  // Replays one record now, on the calling thread; `cancel` set calls it off.
  static Replayed Replay(const Limits& limits, const std::string& record, const std::atomic<bool>* cancel = nullptr);
  // The game's version ("0.12.0"), or empty with `error`.
  static std::string GameVersion(const std::string& game, std::string& error);

 private:
  void Work();
  void Listen(const std::string& databaseUrl);
  Limits _limits;
  class Database& _db;
  std::string _gameVersion;
  std::mutex _mutex;
  std::condition_variable _wake;
  uint64_t _notices = 0;  // grows with every notice of a new run
  std::vector<std::thread> _threads;
  std::atomic<bool> _stopping{false};
  std::string _isolation;
};

}  // namespace qm::board
