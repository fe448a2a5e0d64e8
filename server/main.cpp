// quillmere-board: the world leaderboard server.
//   quillmere-board [--config FILE]            the HTTP server, and `verifiers` verifiers beside it
//   quillmere-board verifier [--config FILE]   verifiers only, taking runs from the same database
// Settings come from the file and the environment (see Config.h). It makes
// or moves on the database's schema, starts the verifiers and serves until
// SIGINT or SIGTERM.

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/Admin.h"
#include "server/BoardServer.h"
#include "server/Config.h"
#include "server/Crypto.h"
#include "server/Database.h"
#include "server/Log.h"
#include "server/Verifier.h"

namespace {

// The game that verifies: the setting, else the quillmere beside this
// program, else the installed one.
std::string FindGame(const std::string& setting) {
  if (!setting.empty()) return setting;
  char self[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (n > 0) {
    self[n] = 0;
    const auto beside = std::filesystem::path(self).parent_path() / "quillmere";
    if (::access(beside.c_str(), X_OK) == 0) return beside.string();
  }
  return "/usr/games/quillmere";
}

// The page's files: the setting, else the installed ones beside this
// program, else the source tree's.
std::string FindWeb(const std::string& setting) {
  if (!setting.empty()) return setting;
  char self[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (n > 0) {
    self[n] = 0;
    const auto installed = std::filesystem::path(self).parent_path() / "../share/quillmere-board/web";
    if (std::filesystem::is_directory(installed)) return installed.lexically_normal().string();
  }
  return QM_BOARD_WEB_DIR;
}

// The game's catalogue, for the names of outfits and packs: the setting,
// else the data installed with the game, else the source tree's.
std::string FindCatalogue(const std::string& setting, const std::string& game) {
  if (!setting.empty()) return setting;
  const auto installed = std::filesystem::path(game).parent_path() / "../share/quillmere/catalogue.json";
  if (std::filesystem::exists(installed)) return installed.lexically_normal().string();
  const std::string source = QM_ASSETS_DIR;
  return source.empty() ? std::string() : source + "/catalogue.json";
}

}  // namespace

int main(int argc, char** argv) {
  using namespace qm::board;
  std::string configPath;
  std::vector<std::string> admin;
  bool isAdmin = false, verifierOnly = false;
  const char* usage =
      "usage: quillmere-board [--config FILE]            serve the board\n"
      "       quillmere-board verifier [--config FILE]   verify runs from the board's queue, without serving\n"
      "       quillmere-board [--config FILE] admin ...  see: quillmere-board admin\n"
      "       quillmere-board --version | --help\n";
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (isAdmin) {
      admin.push_back(a);
    } else if (a == "--config" && i + 1 < argc) {
      configPath = argv[++i];
    } else if (a == "verifier" && i == 1) {
      verifierOnly = true;
    } else if (a == "admin") {
      isAdmin = true;
    } else if (a == "--version") {
      std::printf("quillmere-board %s\n", QM_VERSION);
      return 0;
    } else if (a == "--help") {
      std::printf("%s\n%s\n%s", usage, Config::Help(), kAdminUsage);
      return 0;
    } else {
      std::fprintf(stderr, "quillmere-board: unknown argument %s\n%s", a.c_str(), usage);
      return 2;
    }
  }
  std::string error;
  std::optional<Config> config = Config::Load(configPath, error);
  if (!config) {
    Note("quillmere-board: " + error);
    return 2;
  }
  if (isAdmin) {
    std::unique_ptr<Database> db = Database::Open(config->databaseUrl, 1, error);
    if (!db || !db->Migrate(error)) {
      std::fprintf(stderr, "quillmere-board admin: %s\n", error.c_str());
      return 1;
    }
    return Admin(*db, admin);
  }
  if (config->ticketKey.empty()) {
    // Tickets then hold for this process only: set a key shared by every
    // server of the board.
    config->ticketKey = RandomHex(32);
    Note(
        "quillmere-board: no ticket key set (QM_BOARD_TICKET_KEY or ticketKeyFile); tickets made now are valid "
        "until this server stops");
  }
  config->game = FindGame(config->game);
  config->web = FindWeb(config->web);
  config->catalogue = FindCatalogue(config->catalogue, config->game);
  const std::string version = Verifier::GameVersion(config->game, error);
  if (version.empty()) {
    Note("quillmere-board: " + error);
    return 1;
  }
  std::unique_ptr<Database> db = Database::Open(config->databaseUrl, config->databaseConnections, error);
  if (!db || !db->Migrate(error)) {
    Note("quillmere-board: " + error);
    return 1;
  }

  // The signals are taken by a thread of their own, so a request thread is
  // never interrupted.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  signal(SIGPIPE, SIG_IGN);

  const int workers = config->verifiers;
  if (verifierOnly && workers == 0) {
    std::fprintf(stderr, "quillmere-board: a verifier needs \"verifiers\" of 1 or more\n");
    return 2;
  }
  std::unique_ptr<Database> verifierDb;
  if (workers > 0) {
    // The verifiers' connections of their own: a request never waits behind a verdict.
    verifierDb = Database::Open(config->databaseUrl, std::min(workers, 8), error);
    if (!verifierDb) {
      std::fprintf(stderr, "quillmere-board: %s\n", error.c_str());
      return 1;
    }
  }
  Verifier verifier(
      {config->game, config->verifierSeconds, config->verifierMemoryMb, version, config->verifierLeaseSeconds},
      verifierDb ? *verifierDb : *db, config->databaseUrl, workers, version);
  if (verifierOnly) {
    std::printf("quillmere-board verifier: %d verifiers of version %s (%s), schema %d\n", workers, version.c_str(),
                verifier.isolation().c_str(), Database::SchemaVersion());
    std::fflush(stdout);
    int sig = 0;
    sigwait(&stopSignals, &sig);
    std::printf("quillmere-board verifier stopped\n");
    return 0;
  }
  BoardServer server(*config, *db, version);
  if (!server.Bind(error)) {
    Note("quillmere-board: " + error);
    return 1;
  }
  std::printf("%s quillmere-board listening on %s:%d, ranking version %s with %d verifiers (%s), schema %d\n",
              Stamp().c_str(), config->host.c_str(), server.port(), version.c_str(), config->verifiers,
              verifier.isolation().c_str(), Database::SchemaVersion());
  std::fflush(stdout);
  // The clean-up, at start and then every cleanupSeconds, until the stop.
  std::mutex cleanMutex;
  std::condition_variable cleanWake;
  bool stopped = false;
  std::thread cleaner([&] {
    std::unique_lock lock(cleanMutex);
    while (!stopped) {
      lock.unlock();
      const std::string line = CleanUp(*db, *config);
      lock.lock();
      Note(line);
      cleanWake.wait_for(lock, std::chrono::seconds(config->cleanupSeconds), [&] { return stopped; });
    }
  });
  std::thread waiter([&] {
    int sig = 0;
    sigwait(&stopSignals, &sig);
    server.Stop();
  });
  server.Serve();
  // Serve also ends when listening fails; the waiter is then woken by hand.
  pthread_kill(waiter.native_handle(), SIGTERM);
  waiter.join();
  {
    std::lock_guard lock(cleanMutex);
    stopped = true;
  }
  cleanWake.notify_all();
  cleaner.join();
  std::printf("%s quillmere-board stopped\n", Stamp().c_str());
  return 0;
}
