// The world board under load on loopback: a real PostgreSQL and server, many
// clients sending bounded, timed batches of honest records at once, and
// readers of the board meanwhile. Prints the runs verified a second a core
// against the replay's own headless speed (the limit: a verifier can do no
// better than replaying one run after another), and the reads' latency.
//
//   bench_board_load [CLIENTS=16] [RUNS_PER_CLIENT=4] [VERIFIERS=4]

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <thread>
#include <vector>

#include "BoardFixture.h"
#include "game/progress/RunRecord.h"

using namespace qm::boardtest;
using Clock = std::chrono::steady_clock;

namespace {

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

}  // namespace

int main(int argc, char** argv) {
  const int clients = argc > 1 ? std::atoi(argv[1]) : 16;
  const int perClient = argc > 2 ? std::atoi(argv[2]) : 4;
  const int verifiers = argc > 3 ? std::atoi(argv[3]) : 4;
  Postgres& pg = Postgres::Get();
  if (!pg.error().empty()) {
    std::fprintf(stderr, "board load: %s\n", pg.error().c_str());
    return 1;
  }
  BoardServer server(pg.NewDatabase(), {{"verifiers", verifiers},
                                        {"verifierQueue", clients * perClient},
                                        {"verifierMemoryMb", 2048},
                                        {"httpThreads", clients + 8},
                                        {"databaseConnections", 8},
                                        {"requestsPerMinutePerAddress", 10000000}});
  if (!server.started()) return 1;

  // Each client's runs: a ticket each and a record played on it, made
  // before the clock starts. Rhythms differ so that runs differ.
  struct Run {
    std::string auth, ticket, record;
    double replaySeconds = 0;
  };
  std::vector<std::vector<Run>> work(static_cast<size_t>(clients));
  std::vector<double> replays;
  uint64_t steps = 0;
  for (int c = 0; c < clients; ++c) {
    const std::string auth = server.NewPlayer("Load " + std::to_string(c));
    for (int i = 0; i < perClient; ++i) {
      const auto [ticket, seed] = server.NewTicket(auth);
      const auto t0 = Clock::now();
      std::string record = HonestRecord(seed, 40 + (c * 7 + i * 3) % 40, 20 + (c + i) % 15);
      replays.push_back(Seconds(t0, Clock::now()));
      std::string why;
      if (auto r = qm::RunRecord::Decode(record, why)) steps += r->steps;
      work[static_cast<size_t>(c)].push_back({auth, ticket, std::move(record)});
    }
  }
  const double replay = Percentile(replays, 0.5);

  std::atomic<bool> sending{true};
  std::vector<double> reads;
  std::mutex readsMutex;
  std::vector<std::thread> readers;
  for (int r = 0; r < 4; ++r)
    readers.emplace_back([&] {
      while (sending) {
        const auto t0 = Clock::now();
        const Http h = server.Get("/v1/boards/best_distance");
        const double s = Seconds(t0, Clock::now());
        std::lock_guard lock(readsMutex);
        if (h.status == 200) reads.push_back(s);
      }
    });

  const auto start = Clock::now();
  std::vector<std::future<std::pair<int, std::vector<double>>>> sends;
  for (int c = 0; c < clients; ++c)
    sends.push_back(std::async(std::launch::async, [&, c] {
      int ranked = 0;
      std::vector<double> latency;
      for (const Run& r : work[static_cast<size_t>(c)]) {
        const auto t0 = Clock::now();
        const Http h = server.SendAndWait(r.auth, r.ticket, r.record);
        latency.push_back(Seconds(t0, Clock::now()));
        ranked += h.status == 200;
      }
      return std::pair{ranked, latency};
    }));
  int ranked = 0;
  std::vector<double> submit;
  for (auto& f : sends) {
    auto [n, l] = f.get();
    ranked += n;
    submit.insert(submit.end(), l.begin(), l.end());
  }
  const double wall = Seconds(start, Clock::now());
  sending = false;
  for (std::thread& t : readers) t.join();

  const int total = clients * perClient;
  const double perCore = ranked / wall / verifiers;
  std::printf("board load: %d clients x %d runs, %d verifiers, %u cores; %d of %d ranked in %.2f s\n", clients,
              perClient, verifiers, std::thread::hardware_concurrency(), ranked, total, wall);
  std::printf(
      "  runs of %.1f s of play on average; one replay alone takes %.3f s (median), so a core can verify at "
      "most %.2f runs/s\n",
      static_cast<double>(steps) * 0.02 / total, replay, 1 / replay);
  std::printf("  verified %.2f runs/s a verifier: %.2f of the limit\n", perCore, perCore * replay);
  std::printf("  a send's latency: p50 %.3f s, p99 %.3f s\n", Percentile(submit, 0.5), Percentile(submit, 0.99));
  std::printf("  board reads under load: %zu, p50 %.1f ms, p99 %.1f ms\n", reads.size(), Percentile(reads, 0.5) * 1e3,
              Percentile(reads, 0.99) * 1e3);
  return ranked == total ? 0 : 1;
}
