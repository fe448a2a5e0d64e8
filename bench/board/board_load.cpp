// The world board under load on loopback: a real PostgreSQL and server, many
// clients sending bounded, timed batches of honest records at once, and
// readers of the board meanwhile. Prints the runs verified a second a core
// against the replay's own headless speed (the limit: a verifier can do no
// better than replaying one run after another), and the reads' latency.
//
//   bench_board_load [CLIENTS=16] [RUNS_PER_CLIENT=4] [VERIFIERS=4]
//   bench_board_load --ranks [PLAYERS=1000000] [SECONDS=10]
// The second fills the board with PLAYERS bests and reads it with 8 readers
// at once: the top 10 alone, and a signed-in player's rank and neighbours,
// with the plans PostgreSQL chose for them.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <thread>
#include <vector>

#include <libpq-fe.h>
#include <mutex>
#include <string>

#include "BoardFixture.h"
#include "game/records/RunRecord.h"

using namespace qm::boardtest;
using Clock = std::chrono::steady_clock;

namespace {

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// Sorts its own copy, taken by value, so the caller's samples keep their order. The index is p
// times the count rounded down and held to the last element: with 4 samples p 0.5 picks the third
// smallest, and with 64 samples p 0.99 gives 63.36 and so picks the largest. No samples give 0.
double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

// The plan of `sql` as PostgreSQL would run it.
std::string Plan(const std::string& url, const std::string& sql) {
  // EXPLAIN without ANALYZE only plans the query and does not run it. The text PQgetvalue returns
  // belongs to the result, so each row is copied into the string before PQclear.
  PGconn* c = PQconnectdb(url.c_str());
  PGresult* r = PQexec(c, ("EXPLAIN " + sql).c_str());
  std::string out;
  for (int i = 0; PQresultStatus(r) == PGRES_TUPLES_OK && i < PQntuples(r); ++i)
    out += std::string("    ") + PQgetvalue(r, i, 0) + "\n";
  PQclear(r);
  PQfinish(c);
  return out;
}

int Ranks(int players, double seconds) {
  Postgres& pg = Postgres::Get();
  if (!pg.error().empty()) {
    std::fprintf(stderr, "board ranks: %s\n", pg.error().c_str());
    return 1;
  }
  const std::string db = pg.NewDatabase();
  // No run is sent in this mode, so no verifiers are asked for. All readers call from one machine,
  // and the very high request limit keeps them from being throttled as a single address.
  BoardServer server(
      db,
      {{"verifiers", 0}, {"httpThreads", 16}, {"databaseConnections", 8}, {"requestsPerMinutePerAddress", 10000000}});
  if (!server.started()) return 1;
  const auto fill0 = Clock::now();
  if (!FillBoard(db, players)) return 1;
  // Ann in the middle of the board, as a verdict would rank her.
  const std::string ann = server.NewPlayer("Ann");
  // The id is the 32 characters after the first seven of the same string that signs Ann's reads
  // in.
  const std::string id = ann.substr(7, 32);
  // The rows go in from ticket to run to best, since the run names the ticket and the best is
  // selected from the run.
  Exec(db,
       "INSERT INTO tickets (id, player_id, seed, issued_at, used_at) VALUES ('ann', '" + id + "', 1, now(), now())");
  Exec(db,
       "INSERT INTO runs (id, player_id, ticket_id, distance_cm, diamonds, steps, game_version, record, "
       "record_sha, replay_seconds) VALUES (nextval('runs_id_seq'), '" +
           id + "', 'ann', 15000, 0, 0, '0', '', '', 0)");
  Exec(db, "INSERT INTO best_runs SELECT player_id, id, distance_cm, now() FROM runs WHERE ticket_id = 'ann'");
  // rank_metres holds the number of players for each whole metre, and 15000 cm falls in metre 150.
  // Ann's row in best_runs was added by hand, so her metre is raised by hand too; otherwise ranks
  // counted from the two tables would disagree.
  Exec(db, "UPDATE rank_metres SET players = players + 1 WHERE metre = 150");
  // Gives the planner fresh statistics after the bulk fill, so that the plans printed below rest
  // on the table's real size.
  Exec(db, "VACUUM ANALYZE");
  std::printf("board ranks: %d players filled in %.1f s\n", players, Seconds(fill0, Clock::now()));
  // The literals are Ann's own. Her rank is 1, plus the players in metres above 150, plus the
  // bests from 15001 to 15099 cm within her metre, so only one metre is counted run by run. The
  // second query takes the two places just ahead of her: the distance is negated so that all three
  // keys ascend from best to worst, and reading them backwards from her place meets the nearest
  // first.
  for (const char* sql :
       {"SELECT 1 + coalesce((SELECT sum(players) FROM rank_metres WHERE metre > 150), 0) + (SELECT count(*) FROM "
        "best_runs WHERE distance_cm > 15000 AND distance_cm < 15100)",
        "SELECT player_id FROM best_runs WHERE ((-distance_cm), achieved_at, player_id) < (-15000, now(), 'x') "
        "ORDER BY (-distance_cm) DESC, achieved_at DESC, player_id DESC LIMIT 2",
        "SELECT player_id FROM best_runs ORDER BY (-distance_cm), achieved_at, player_id LIMIT 10"}) {
    const std::string plan = Plan(db, sql);
    std::printf("  %s\n%s  %s\n", sql, plan.c_str(),
                plan.find("Seq Scan") == std::string::npos ? "no sequential scan" : "A SEQUENTIAL SCAN");
  }
  for (const bool signedIn : {false, true}) {
    std::vector<double> reads;
    std::mutex m;
    std::vector<std::thread> readers;
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    for (int r = 0; r < 8; ++r)
      readers.emplace_back([&] {
        while (Clock::now() < end) {
          const auto t0 = Clock::now();
          const Http h = server.Get("/v1/boards/best_distance", signedIn ? ann : std::string());
          const double s = Seconds(t0, Clock::now());
          // Taken after the read has been timed, so waiting for another reader's push never counts
          // as latency.
          std::lock_guard lock(m);
          if (h.status == 200) reads.push_back(s);
        }
      });
    for (std::thread& t : readers) t.join();
    std::printf("  %s reads, 8 readers: %zu in %.0f s, p50 %.2f ms, p99 %.2f ms\n",
                signedIn ? "signed-in" : "anonymous", reads.size(), seconds, Percentile(reads, 0.5) * 1e3,
                Percentile(reads, 0.99) * 1e3);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "--ranks")
    return Ranks(argc > 2 ? std::atoi(argv[2]) : 1000000, argc > 3 ? std::atof(argv[3]) : 10);
  const int clients = argc > 1 ? std::atoi(argv[1]) : 16;
  const int perClient = argc > 2 ? std::atoi(argv[2]) : 4;
  const int verifiers = argc > 3 ? std::atoi(argv[3]) : 4;
  Postgres& pg = Postgres::Get();
  if (!pg.error().empty()) {
    std::fprintf(stderr, "board load: %s\n", pg.error().c_str());
    return 1;
  }
  // The queue has room for every run of the benchmark at once, 64 by default. The HTTP threads
  // outnumber the clients and the four board readers together: 24 against 20 by default.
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
      // The two rhythm numbers stay within 40 to 79 and 20 to 34; client 1's run 2 gets 53 and 23.
      // Records are made one at a time, so the timing around this call is of a single run without
      // the load.
      std::string record = HonestRecord(seed, 40 + (c * 7 + i * 3) % 40, 20 + (c + i) % 15);
      replays.push_back(Seconds(t0, Clock::now()));
      std::string why;
      if (auto r = qm::RunRecord::Decode(record, why)) steps += r->steps;
      work[static_cast<size_t>(c)].push_back({auth, ticket, std::move(record)});
    }
  }
  // The median keeps one unusually slow or quick run from shifting the limit that the result is
  // measured against.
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
  // The async policy gives each client its own thread at once; a deferred call would wait for
  // get() and the clients would run in turn. c is copied because the loop goes on changing it.
  for (int c = 0; c < clients; ++c)
    sends.push_back(std::async(std::launch::async, [&, c] {
      int ranked = 0;
      std::vector<double> latency;
      // A client sends its next run only after the last one is answered, so at most one run per
      // client is in flight.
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
  // Read before the readers are stopped, so their last requests do not lengthen the measured time.
  // The flag must be cleared before the joins, or the readers would never end.
  const double wall = Seconds(start, Clock::now());
  sending = false;
  for (std::thread& t : readers) t.join();

  const int total = clients * perClient;
  // 64 runs ranked in 8 s by 4 verifiers are 2 runs/s each; with a median replay of 0.4 s the
  // limit is 2.5, and the share printed is 0.8.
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
  // One run left unranked is enough for a failing exit status, whatever the speed.
  return ranked == total ? 0 : 1;
}
