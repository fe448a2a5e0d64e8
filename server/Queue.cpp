/*
 * Moves runs through the run_queue table from 'queued' to 'verifying' and on to 'ranked',
 * 'refused' or 'failed'. Take marks one row with a fresh random claim and a lease; Decide and
 * Release change that row only while the claim still matches, so a verifier that lost its run
 * cannot touch it. Decide writes a ranking or a refusal in one transaction: it locks the run,
 * spends the ticket, stores the run and updates best_runs and rank_metres through NewBest. RankOf
 * reads those two tables, so its places hold only while they change together.
 */
#include "server/Queue.h"

#include <cstdio>
#include <vector>

#include "game/records/RunRecord.h"

#include "server/Crypto.h"
#include "server/Log.h"

namespace qm::board::queue {
namespace {

// bytea in PostgreSQL's text form: "\x" and two hex digits a byte.
std::string FromByteaText(const std::string& text) {
  std::string out;
  // Text without the \x prefix gives an empty string, and an odd digit at the end is dropped.
  if (text.size() < 2 || text[0] != '\\' || text[1] != 'x') return out;
  // Takes both cases: 'F' | 0x20 is 'f', and 'f' - 'a' + 10 is 15.
  auto digit = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
  out.reserve((text.size() - 2) / 2);
  for (size_t i = 2; i + 1 < text.size(); i += 2) out += static_cast<char>(digit(text[i]) << 4 | digit(text[i + 1]));
  return out;
}

// Locks the run for its verdict: false when its lease went to another verifier.
bool StillOurs(Database::Session& s, const QueuedRun& run, std::string& error) {
  // The lease's time is not tested: a late verdict still counts as long as nobody else has taken
  // the run. The row lock lasts until the transaction ends, and Take skips locked rows, so the run
  // cannot change hands while the verdict is written.
  const Rows r = s.Exec("SELECT 1 FROM run_queue WHERE id = $1 AND claim = $2 AND state = 'verifying' FOR UPDATE",
                        {Param(run.id), run.claim});
  if (!r.ok) {
    error = r.error;
    return false;
  }
  if (r.empty()) {
    error = "the run's lease went to another verifier";
    return false;
  }
  return true;
}

// Ends Decide's transaction. `w` carries the first failed statement through the `w.ok` checks, so
// its message is copied before ROLLBACK; a failed COMMIT is reported the same way.
bool Done(Database::Session& s, Rows& w, std::string& error) {
  if (w.ok) w = s.Exec("COMMIT");
  if (w.ok) return true;
  error = w.error;
  s.Exec("ROLLBACK");
  return false;
}

// What a replay measured otherwise than its record claims, each named.
std::string Differences(const RunRecord& claim, const Replayed& r) {
  std::vector<std::string> parts;
  if (claim.distanceCm != r.distanceCm)
    parts.push_back("it claims " + Metres(claim.distanceCm) + " m and replays to " + Metres(r.distanceCm) + " m");
  if (claim.diamonds != r.diamonds)
    parts.push_back("it claims " + std::to_string(claim.diamonds) + " diamonds and replays to " +
                    std::to_string(r.diamonds));
  if (claim.steps != r.steps)
    parts.push_back("it claims " + std::to_string(claim.steps) + " steps and replays to " + std::to_string(r.steps));
  // An empty end means the replay reported none, so there is nothing to compare.
  if (!r.ended.empty() && r.ended != RunRecord::EndName(claim.end))
    parts.push_back("it claims the run ended " + std::string(RunRecord::EndName(claim.end)) + " and replays to " +
                    r.ended);
  // Reached when the compared figures agree and the game still called the replay different.
  if (parts.empty()) return "the game found the replay not the same";
  std::string out = parts[0];
  for (size_t i = 1; i < parts.size(); ++i) out += "; " + parts[i];
  return out;
}

// Keeps the player's best and the players a metre in step, when `cm` beats
// the player's best so far.
Rows NewBest(Database::Session& s, const std::string& player, long long run, long long cm, const std::string& at) {
  // One verdict of a player's at a time: a first best has no row to lock yet.
  Rows w = s.Exec("SELECT pg_advisory_xact_lock(7302, hashtext($1))", {player});
  // The advisory lock above is released with the transaction, so this must run inside Decide's
  // BEGIN and COMMIT.
  if (w.ok) w = s.Exec("SELECT distance_cm FROM best_runs WHERE player_id = $1 FOR UPDATE", {player});
  if (!w.ok) return w;
  const bool had = !w.empty();
  const long long old = had ? std::stoll(w.at(0, 0)) : -1;
  // An equal distance keeps the earlier run as the best, and the counts stay as they are.
  if (had && old >= cm) return w;
  w = s.Exec(
      "INSERT INTO best_runs (player_id, run_id, distance_cm, achieved_at) VALUES ($1, $2, $3, $4) "
      "ON CONFLICT (player_id) DO UPDATE SET run_id = EXCLUDED.run_id, distance_cm = EXCLUDED.distance_cm, "
      "achieved_at = EXCLUDED.achieved_at",
      {player, Param(run), Param(cm), at});
  // A player counts in one metre only. Going from 1234 to 1310 cm takes one from metre 12 and adds
  // one to metre 13; from 1234 to 1280 cm metre 12 loses one and gets it back below.
  if (w.ok && had) w = s.Exec("UPDATE rank_metres SET players = players - 1 WHERE metre = $1", {Param(old / 100)});
  if (w.ok)
    w = s.Exec(
        "INSERT INTO rank_metres (metre, players) VALUES ($1, 1) ON CONFLICT (metre) DO UPDATE SET players = "
        "rank_metres.players + 1",
        {Param(cm / 100)});
  return w;
}

}  // namespace

std::string Metres(long long cm) {
  char out[32];
  // The zero padding matters: 1205 cm is "12.05", not "12.5".
  std::snprintf(out, sizeof out, "%lld.%02lld", cm / 100, cm % 100);
  return out;
}

std::optional<QueuedRun> Take(Database::Session& s, const std::string& gameVersion, int leaseSeconds,
                              std::string& error) {
  // Runs whose every attempt failed are answered as such.
  s.Exec(
      "UPDATE run_queue SET state = 'failed', claim = NULL, lease_until = NULL, reason = coalesce(reason, "
      "'its verifiers stopped before a verdict') WHERE state = 'verifying' AND lease_until < now() AND "
      "attempts >= $1",
      {Param(static_cast<long long>(kAttempts))});
  QueuedRun run;
  // New for each take, so a verifier whose run was taken over holds a claim that no longer matches
  // the row.
  run.claim = RandomHex(16);
  // Choosing and marking are one statement, and the attempt is counted before the replay starts,
  // so a verifier that dies has used one up. A run of another game version stays where it is.
  const Rows r = s.Exec(
      "UPDATE run_queue SET state = 'verifying', claim = $1, lease_until = now() + make_interval(secs => $2), "
      "attempts = attempts + 1 WHERE id = (SELECT id FROM run_queue WHERE (state = 'queued' OR (state = "
      "'verifying' AND lease_until < now())) AND game_version = $3 AND attempts < $4 ORDER BY id LIMIT 1 FOR "
      "UPDATE SKIP LOCKED) RETURNING id, player_id, ticket_id, record, claimed_cm, attempts",
      {run.claim, Param(static_cast<long long>(leaseSeconds)), gameVersion, Param(static_cast<long long>(kAttempts))});
  if (!r.ok) {
    error = r.error;
    return std::nullopt;
  }
  // Nothing to take: `error` is left alone, which is how the caller tells this from a failure.
  if (r.empty()) return std::nullopt;
  run.id = std::stoll(r.at(0, 0));
  run.player = r.at(0, 1);
  run.ticket = r.at(0, 2);
  run.record = FromByteaText(r.at(0, 3));
  run.claimedCm = std::stoll(r.at(0, 4));
  run.attempts = std::stoi(r.at(0, 5));
  return run;
}

bool Decide(Database::Session& s, const QueuedRun& run, const Replayed& replayed, std::string& error) {
  // One statement, so no transaction is needed, and the ticket is not touched. With kAttempts at
  // 3, a run whose first or second attempt fails is queued again, and the third makes it 'failed'.
  if (replayed.outcome == Replayed::Outcome::Failed) {
    // Nothing is known of the run: it waits for another attempt.
    const Rows w = s.Exec(
        "UPDATE run_queue SET state = CASE WHEN attempts >= $3 THEN 'failed' ELSE 'queued' END, claim = NULL, "
        "lease_until = NULL, reason = $4 WHERE id = $1 AND claim = $2 AND state = 'verifying'",
        {Param(run.id), run.claim, Param(static_cast<long long>(kAttempts)), replayed.reason});
    if (!w.ok) error = w.error;
    return w.ok;
  }
  Rows w = s.Exec("BEGIN");
  if (!w.ok) {
    error = w.error;
    return false;
  }
  if (!StillOurs(s, run, error)) {
    s.Exec("ROLLBACK");
    return false;
  }
  // The test for NULL and the write are one update, so of two runs sent with the same ticket only
  // one sees a row affected. A refusal commits this too, so it spends the ticket as a ranking
  // does.
  w = s.Exec("UPDATE tickets SET used_at = now() WHERE id = $1 AND used_at IS NULL", {run.ticket});
  const bool ticketFree = w.ok && w.affected == 1;
  std::string why;
  // A used ticket outweighs whatever the replay found, even a replay that matched.
  if (w.ok && !ticketFree)
    why = "the ticket was used already: every run that may be ranked needs a new one";
  else if (replayed.outcome == Replayed::Outcome::Refused)
    why = "the game refused the record: " + replayed.reason;
  else if (replayed.outcome == Replayed::Outcome::Differs) {
    std::string bad;
    const std::optional<RunRecord> claim = RunRecord::Decode(run.record, bad);
    // The game's own reason comes first, then a comparison with the decoded record; if the record
    // does not decode, only the claimed distance from the queue is left to compare.
    why = !replayed.reason.empty() ? "the replay differs from the record: " + replayed.reason
          : claim                  ? "the replay differs from the record: " + Differences(*claim, replayed)
                  : "the replay differs from the record: it claims " + Metres(run.claimedCm) + " m and replays to " +
                        Metres(replayed.distanceCm) + " m";
  }
  // The record is copied to refused_runs before the queue row drops it; the other order would copy
  // NULL.
  if (w.ok && !why.empty()) {
    Note("refused run " + std::to_string(run.id) + " of player " + run.player.substr(0, 8) + ": " + Printable(why));
    w = s.Exec(
        "INSERT INTO refused_runs (player_id, address, reason, record) SELECT player_id, address, $2, record FROM "
        "run_queue WHERE id = $1",
        {Param(run.id), why});
    if (w.ok)
      w = s.Exec(
          "UPDATE run_queue SET state = 'refused', reason = $2, claim = NULL, lease_until = NULL, record = NULL, "
          "done_at = now() WHERE id = $1",
          {Param(run.id), why});
    return Done(s, w, error);
  }
  // Ranked at the distance the replay measured.
  const long long cm = replayed.distanceCm;
  // Copies the record out of the queue row, so it has to come before the update below that sets it
  // to NULL.
  if (w.ok)
    w = s.Exec(
        "INSERT INTO runs (id, player_id, ticket_id, distance_cm, diamonds, steps, game_version, record, record_sha, "
        "replay_seconds, outfit, pack, review) SELECT id, player_id, ticket_id, $2, $3, $4, game_version, record, "
        "record_sha, $5, outfit, pack, review FROM run_queue WHERE id = $1 RETURNING submitted_at",
        {Param(run.id), Param(cm), Param(static_cast<long long>(replayed.diamonds)),
         Param(static_cast<long long>(replayed.steps)), std::to_string(replayed.seconds)});
  const std::string at = w.ok && w.rows.size() == 1 ? w.at(0, 0) : std::string();
  // The run as the page draws it, kept beside it.
  if (w.ok && !replayed.path.empty() && !replayed.course.empty())
    w = s.Exec("INSERT INTO run_drawings (run_id, path, course) VALUES ($1, $2, $3)",
               {Param(run.id), Param::Bytes(replayed.path), Param::Bytes(replayed.course)});
  // Called for each ranked run; NewBest itself leaves the tables alone when the player has done as
  // well before.
  if (w.ok && !at.empty()) w = NewBest(s, run.player, run.id, cm, at);
  if (w.ok)
    w = s.Exec(
        "UPDATE run_queue SET state = 'ranked', reason = NULL, claim = NULL, lease_until = NULL, record = NULL, "
        "done_at = now() WHERE id = $1",
        {Param(run.id)});
  return Done(s, w, error);
}

// Takes back the attempt that Take counted, so a stopping verifier does not bring the run closer
// to 'failed': taken at 1, it went to 2 and returns to 1.
void Release(Database::Session& s, const QueuedRun& run) {
  s.Exec(
      "UPDATE run_queue SET state = 'queued', claim = NULL, lease_until = NULL, attempts = attempts - 1 WHERE id = "
      "$1 AND claim = $2 AND state = 'verifying'",
      {Param(run.id), run.claim});
}

// Both counts come from one statement, so they describe the same moment. They are set only when
// this returns true.
bool Waiting(Database::Session& s, long long& queued, long long& verifying) {
  const Rows r = s.Exec(
      "SELECT count(*) FILTER (WHERE state = 'queued'), count(*) FILTER (WHERE state = 'verifying') FROM run_queue "
      "WHERE state IN ('queued', 'verifying')");
  if (!r.ok || r.empty()) return false;
  queued = std::stoll(r.at(0, 0));
  verifying = std::stoll(r.at(0, 1));
  return true;
}

// For 1234 cm it adds the players of metre 13 and up to those whose best lies from 1235 to 1299
// cm, plus one. Equal distances share a place, and best_runs is searched only within one metre.
long long RankOf(Database::Session& s, long long cm) {
  // The metres above, then the few players above within the same metre.
  const Rows r = s.Exec(
      "SELECT 1 + coalesce((SELECT sum(players) FROM rank_metres WHERE metre > $2), 0) + (SELECT count(*) FROM "
      "best_runs WHERE distance_cm > $1 AND distance_cm < ($2 + 1) * 100)",
      {Param(cm), Param(cm / 100)});
  // Real places start at 1, so 0 means the database gave no answer.
  return r.ok && !r.empty() ? std::stoll(r.at(0, 0)) : 0;
}

}  // namespace qm::board::queue
