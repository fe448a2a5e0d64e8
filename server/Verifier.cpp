#include "server/Verifier.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

#include "game/records/RunRecord.h"
#include "server/Database.h"
#include "server/Log.h"
#include "server/Queue.h"

namespace qm::board {
namespace {

namespace fs = std::filesystem;

double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

// Cuts the calling process off the network: a network namespace of its own
// holds only a loopback device that is down. As root that is one call; a
// user may do it inside a user namespace of its own where the system allows.
bool LeaveNetwork() {
  if (::unshare(CLONE_NEWNET) == 0) return true;
  return ::unshare(CLONE_NEWUSER | CLONE_NEWNET) == 0;
}

// What a child process printed, and how it ended.
struct Ran {
  std::string out, err;
  int status = 0;
  bool timedOut = false;
};

// Runs `argv` with its output read back, killed past `seconds`. `setup`
// runs in the child before exec. The child gets `env` and nothing of this
// process's environment (which holds the ticket key and the database's
// URL), and no descriptor but its input and output: the server's own
// connections (to clients, to the database) stay out of its reach.
Ran Run(const std::vector<std::string>& argv, double seconds, const std::function<void()>& setup,
        const std::vector<std::string>& env, const std::atomic<bool>* cancel = nullptr) {
  Ran r;
  // Everything the child needs is made before the fork: a child of a
  // threaded process may not allocate.
  std::vector<std::string> envText(env);
  std::vector<char*> envp;
  for (std::string& e : envText) envp.push_back(e.data());
  envp.push_back(nullptr);
  int outPipe[2], errPipe[2];
  if (::pipe2(outPipe, O_CLOEXEC) != 0) {
    r.status = -1;
    r.err = std::strerror(errno);
    return r;
  }
  if (::pipe2(errPipe, O_CLOEXEC) != 0) {
    r.status = -1;
    r.err = std::strerror(errno);
    ::close(outPipe[0]);
    ::close(outPipe[1]);
    return r;
  }
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setpgid(0, 0);
    // A verifier that dies takes its replay with it.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    ::dup2(outPipe[1], 1);
    ::dup2(errPipe[1], 2);
    const int devnull = ::open("/dev/null", O_RDONLY);
    if (devnull >= 0) ::dup2(devnull, 0);
    ::close_range(3, ~0u, 0);
    if (setup) setup();
    ::execve(args[0], args.data(), envp.data());
    const char* why = "cannot start the game\n";
    (void)!::write(2, why, std::strlen(why));
    ::_exit(127);
  }
  ::close(outPipe[1]);
  ::close(errPipe[1]);
  if (pid < 0) {
    r.status = -1;
    r.err = std::strerror(errno);
    ::close(outPipe[0]);
    ::close(errPipe[0]);
    return r;
  }
  const double deadline = Now() + seconds;
  pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  int open = 2;
  char buf[4096];
  while (open > 0) {
    const double left = deadline - Now();
    if (left <= 0 || (cancel && *cancel)) {
      r.timedOut = true;
      break;
    }
    // A call-off is seen within a tenth of a second.
    if (::poll(fds, 2, static_cast<int>(std::min(left, 0.1) * 1000) + 1) < 0 && errno != EINTR) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        std::string& to = i == 0 ? r.out : r.err;
        // A replay prints a few lines; anything beyond this is not read.
        if (to.size() < (1u << 20)) to.append(buf, static_cast<size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        ::close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
  for (pollfd& f : fds)
    if (f.fd >= 0) ::close(f.fd);
  if (r.timedOut) ::kill(-pid, SIGKILL);
  while (::waitpid(pid, &r.status, 0) < 0 && errno == EINTR) {
  }
  return r;
}

// What the game is started with: a fixed PATH, its folders under `home`
// (the replay's own data folder goes under the job's folder), and the
// sanitizers' settings of a test build. Nothing else of the server's.
std::vector<std::string> GameEnvironment(const std::string& home) {
  std::vector<std::string> env = {"PATH=/usr/bin:/bin", "LC_ALL=C.UTF-8"};
  if (!home.empty()) {
    env.push_back("HOME=" + home);
    env.push_back("TMPDIR=" + home);
  }
  for (const char* keep : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "TSAN_OPTIONS"})
    if (const char* v = std::getenv(keep)) env.push_back(std::string(keep) + "=" + v);
  return env;
}

// A file the replay wrote, if it is there and within `limit` bytes.
std::string ReadBounded(const fs::path& file, size_t limit) {
  std::error_code ec;
  const auto size = fs::file_size(file, ec);
  if (ec || size > limit) return {};
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return in ? s.str() : std::string();
}

// The last line of the game's own complaint ("quillmere: cannot replay ...").
std::string Complaint(const std::string& err) {
  std::string best;
  size_t start = 0;
  while (start < err.size()) {
    size_t end = err.find('\n', start);
    if (end == std::string::npos) end = err.size();
    const std::string line = err.substr(start, end - start);
    if (line.rfind("quillmere: ", 0) == 0 || line.find("replay: ") != std::string::npos) best = line;
    start = end + 1;
  }
  if (best.size() > 300) best.resize(300);
  return best;
}

}  // namespace

Verifier::Verifier(Limits limits, Database& db, const std::string& databaseUrl, int workers, std::string gameVersion)
    : _limits(std::move(limits)), _db(db), _gameVersion(std::move(gameVersion)) {
  // Whether a verifier can be cut off the network here, asked once.
  const Ran probe = Run(
      {"/bin/true"}, 5,
      [] {
        if (!LeaveNetwork()) ::_exit(3);
      },
      GameEnvironment(""));
  const bool isolated = WIFEXITED(probe.status) && WEXITSTATUS(probe.status) == 0;
  _isolation = isolated ? "verifiers replay without a network"
                        : "verifiers cannot leave the network on this system (no network namespaces); they replay "
                          "with the machine's network";
  if (workers <= 0) return;
  _threads.emplace_back([this, databaseUrl] { Listen(databaseUrl); });
  for (int i = 0; i < workers; ++i) _threads.emplace_back([this] { Work(); });
}

Verifier::~Verifier() {
  {
    std::lock_guard lock(_mutex);
    _stopping = true;
  }
  _wake.notify_all();
  for (std::thread& t : _threads) t.join();
}

// New runs are announced on the queue's channel; the workers also look on
// their own every second, for runs whose lease ran out.
void Verifier::Listen(const std::string& databaseUrl) {
  Database::Listener listener(databaseUrl, "run_queue");
  while (!_stopping) {
    if (listener.Wait(0.25)) {
      {
        std::lock_guard lock(_mutex);
        ++_notices;
      }
      _wake.notify_all();
    }
  }
}

void Verifier::Work() {
  uint64_t seen = 0;
  while (!_stopping) {
    std::string error;
    std::optional<QueuedRun> run;
    {
      Database::Session s(_db);
      run = queue::Take(s, _gameVersion, _limits.leaseSeconds, error);
    }
    if (!run) {
      if (!error.empty()) Note("verifier: cannot take a run from the queue: " + Printable(error));
      std::unique_lock lock(_mutex);
      _wake.wait_for(lock, std::chrono::seconds(1), [&] { return _stopping || _notices != seen; });
      seen = _notices;
      continue;
    }
    Replayed r;
    try {
      r = Replay(_limits, run->record, &_stopping);
    } catch (const std::exception& e) {
      r.reason = e.what();
    }
    Database::Session s(_db);
    if (_stopping && r.outcome == Replayed::Outcome::Failed) {
      queue::Release(s, *run);
      return;
    }
    if (r.outcome == Replayed::Outcome::Failed)
      Note("verifier failed on run " + std::to_string(run->id) + ": " + Printable(r.reason));
    if (!queue::Decide(s, *run, r, error))
      Note("verifier: the verdict on run " + std::to_string(run->id) + " is not written: " + Printable(error));
  }
}

Replayed Verifier::Replay(const Limits& limits, const std::string& record, const std::atomic<bool>* cancel) {
  Replayed r;
  const double start = Now();
  std::string tmpl = (fs::temp_directory_path() / "quillmere-verify-XXXXXX").string();
  if (!::mkdtemp(tmpl.data())) {
    r.reason = std::string("cannot make a folder to replay in: ") + std::strerror(errno);
    return r;
  }
  const fs::path dir = tmpl;
  const std::string file = (dir / "run.qmrun").string();
  const std::string pathFile = (dir / "run.qmpath").string(), courseFile = (dir / "course.json").string();
  {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    const bool written = fd >= 0 && ::write(fd, record.data(), record.size()) == static_cast<ssize_t>(record.size());
    if (fd >= 0) ::close(fd);
    if (!written) {
      r.reason = "cannot write the record to replay";
      std::error_code ec;
      fs::remove_all(dir, ec);
      return r;
    }
  }
  const int memoryMb = limits.memoryMb, seconds = limits.seconds;
  const Ran ran = Run(
      {limits.game, "--headless", "--replay", file, "--replay-path", pathFile, "--replay-course", courseFile}, seconds,
      [&] {
        if (memoryMb > 0) {
          const rlimit as{static_cast<rlim_t>(memoryMb) << 20, static_cast<rlim_t>(memoryMb) << 20};
          ::setrlimit(RLIMIT_AS, &as);
        }
        const rlimit cpu{static_cast<rlim_t>(seconds) + 1, static_cast<rlim_t>(seconds) + 2};
        ::setrlimit(RLIMIT_CPU, &cpu);
        const rlimit core{0, 0};
        ::setrlimit(RLIMIT_CORE, &core);
        LeaveNetwork();
      },
      GameEnvironment(dir.string()), cancel);
  // Read before the folder goes; checked once the replay is known to be good.
  std::string path = ReadBounded(pathFile, Replayed::kMaxPathBytes);
  std::string course = ReadBounded(courseFile, Replayed::kMaxCourseBytes);
  std::error_code ec;
  fs::remove_all(dir, ec);
  r.seconds = Now() - start;
  if (ran.timedOut) {
    r.reason = "the replay took longer than " + std::to_string(seconds) + " s";
    return r;
  }
  if (!WIFEXITED(ran.status)) {
    r.reason = "the replay crashed (signal " + std::to_string(WIFSIGNALED(ran.status) ? WTERMSIG(ran.status) : 0) + ")";
    return r;
  }
  const int code = WEXITSTATUS(ran.status);
  if (code == 2) {
    // The game did not replay. That is the record's verdict only when the
    // game says so of the record and is still the game the server ranks
    // for; anything else (a full disk, another version installed under
    // the server) is the server's own trouble, and the record is not judged.
    const std::string complaint = Complaint(ran.err);
    const bool ofTheRecord = (complaint.find("cannot replay") != std::string::npos ||
                              complaint.find("cannot be replayed") != std::string::npos) &&
                             complaint.find("cannot make a folder") == std::string::npos &&
                             complaint.find("recorded by version") == std::string::npos;
    if (ofTheRecord && !limits.version.empty()) {
      std::string error;
      const std::string now = GameVersion(limits.game, error);
      if (now != limits.version) {
        r.reason = now.empty() ? "the game cannot be run: " + error
                               : "the game is now version " + now + " and the server ranks " + limits.version +
                                     ": restart the server";
        return r;
      }
    }
    if (!ofTheRecord) {
      r.reason = "the game could not replay: " + (complaint.empty() ? std::string("exit code 2") : complaint);
      return r;
    }
    r.outcome = Replayed::Outcome::Refused;
    r.reason = complaint;
    return r;
  }
  const size_t at = ran.out.rfind("replay {");
  if ((code != 0 && code != 5) || at == std::string::npos) {
    r.reason =
        "the replay ended with code " + std::to_string(code) + (ran.err.empty() ? "" : ": " + Complaint(ran.err));
    return r;
  }
  const size_t eol = ran.out.find('\n', at);
  try {
    const auto j = nlohmann::json::parse(ran.out.substr(at + 7, eol == std::string::npos ? eol : eol - at - 7));
    if (j.contains("error")) {
      r.outcome = Replayed::Outcome::Differs;
      r.reason = j["error"].get<std::string>();
      return r;
    }
    r.distanceCm = static_cast<uint32_t>(std::llround(j.at("distance_m").get<double>() * 100));
    r.diamonds = j.at("diamonds").get<uint32_t>();
    r.steps = j.at("steps").get<uint32_t>();
    r.ended = j.at("ended").get<std::string>();
    r.outcome = j.at("same").get<bool>() && code == 0 ? Replayed::Outcome::Same : Replayed::Outcome::Differs;
    if (r.outcome == Replayed::Outcome::Same) {
      // A drawing that cannot be read is left out; the run ranks without it.
      std::string why;
      const bool pathOk = RunPath::Decode(path, why).has_value();
      const bool courseOk = nlohmann::json::accept(course);
      if (pathOk && courseOk) {
        r.path = std::move(path);
        r.course = std::move(course);
      } else {
        std::fprintf(stderr, "a replay's drawing is left out: %s\n",
                     !pathOk ? ("its path: " + why).c_str() : "its course is not JSON");
      }
    }
  } catch (const std::exception& e) {
    r.outcome = Replayed::Outcome::Failed;
    r.reason = std::string("the replay's summary cannot be read: ") + e.what();
  }
  return r;
}

std::string Verifier::GameVersion(const std::string& game, std::string& error) {
  const Ran ran = Run({game, "--version"}, 20, {}, GameEnvironment(""));
  if (ran.timedOut || !WIFEXITED(ran.status) || WEXITSTATUS(ran.status) != 0) {
    error = "cannot run " + game + " --version" + (ran.err.empty() ? "" : ": " + ran.err);
    return {};
  }
  // "quillmere 0.12.0"
  std::string line = ran.out.substr(0, ran.out.find('\n'));
  const size_t space = line.rfind(' ');
  if (space == std::string::npos) {
    error = game + " --version printed no version";
    return {};
  }
  return line.substr(space + 1);
}

}  // namespace qm::board
