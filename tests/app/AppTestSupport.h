#pragma once
// Running the game binary from tests: a temporary folder per test and a
// process started with an argument vector (no shell), its output captured.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace qm::test {

namespace fs = std::filesystem;

// A fresh folder under the system's temporary folder, removed afterwards.
class TempDir {
 public:
  TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "qm-app-XXXXXX").string();
    char* made = mkdtemp(tmpl.data());
    if (made) _path = made;
  }
  ~TempDir() {
    std::error_code ec;
    if (!_path.empty()) fs::remove_all(_path, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const fs::path& path() const { return _path; }
  std::string operator/(const std::string& name) const { return (_path / name).string(); }

 private:
  fs::path _path;
};

inline std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

struct RunResult {
  int exitCode = -1;
  std::string out, err;
};

// The game binary CTest points at.
inline std::string GameBinary() {
  const char* p = std::getenv("QM_QUILLMERE");
  return p ? p : "";
}

// Runs `all[0]` with the rest as arguments, in `cwd`, and waits for it.
// `env` replaces the environment when given.
inline RunResult RunProgram(std::vector<std::string> all, const fs::path& cwd,
                            const std::vector<std::string>* env = nullptr) {
  RunResult r;
  fs::path outFile = cwd / ".stdout", errFile = cwd / ".stderr";
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> envCopy = env ? *env : std::vector<std::string>{};
  std::vector<char*> envp;
  for (auto& e : envCopy) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&fa, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addchdir_np(&fa, cwd.c_str());
  pid_t pid = 0;
  int rc = posix_spawn(&pid, all[0].c_str(), &fa, nullptr, argv.data(), env ? envp.data() : environ);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) {
    r.err = "cannot start " + all[0];
    return r;
  }
  int status = 0;
  waitpid(pid, &status, 0);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  r.out = ReadFile(outFile);
  r.err = ReadFile(errFile);
  fs::remove(outFile);
  fs::remove(errFile);
  return r;
}

// Runs the game with `args`, in `cwd`, and waits for it.
inline RunResult RunGame(const std::vector<std::string>& args, const fs::path& cwd) {
  std::vector<std::string> all{GameBinary()};
  all.insert(all.end(), args.begin(), args.end());
  return RunProgram(all, cwd);
}

}  // namespace qm::test
