/*
 * Serves the operator's commands and the periodic clean-up with SQL over a database session, and
 * words the figures that mark suspicious runs. Admin checks its arguments first, then either
 * prints one query as tab-separated text or changes the board inside one transaction. In such a
 * change the runs are taken off, the audit row is written, and COMMIT is sent only if every step
 * before it succeeded. Helpers inside that transaction return false and fill an error string,
 * which Admin prints before it returns 1.
 */
#include "server/Admin.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <regex>

#include "server/Config.h"
#include "server/Database.h"
#include "server/Log.h"

namespace qm::board {
namespace {

// Who ran the command: the Unix user, as the audit names him.
std::string Actor() {
  const passwd* pw = ::getpwuid(::getuid());
  // A uid without a passwd entry, as happens in containers, still gives a usable name, such as
  // "uid 1000". The returned string is a copy, because the passwd record lives in storage that a
  // later lookup may overwrite.
  return pw && pw->pw_name ? pw->pw_name : "uid " + std::to_string(::getuid());
}

int Usage(const std::string& why) {
  std::fprintf(stderr, "quillmere-board admin: %s\n%s", why.c_str(), kAdminUsage);
  return 2;
}

// Accepts 1 to 999999. Six digits at most keep stoll from overflowing, and signs, spaces and an
// empty text fail the pattern. "0" passes the pattern but is refused by the last test, with n
// already overwritten, so n counts only when the result is true.
bool Count(const std::string& text, long long& n) {
  static const std::regex number("^[0-9]{1,6}$");
  if (!std::regex_match(text, number)) return false;
  n = std::stoll(text);
  return n > 0;
}

void Print(const Rows& r, const std::vector<const char*>& heads) {
  for (size_t i = 0; i < heads.size(); ++i) std::printf("%s%s", i ? "\t" : "", heads[i]);
  std::printf("\n");
  for (const auto& row : r.rows) {
    // A NULL column prints as "-", which keeps it apart from an empty string and keeps the columns
    // aligned with the heads.
    for (size_t i = 0; i < row.size(); ++i)
      std::printf("%s%s", i ? "\t" : "", row[i] ? Printable(*row[i]).c_str() : "-");
    std::printf("\n");
  }
}

// Takes run `id` off the board and keeps its record in refused_runs; the
// player's best is worked out again from the runs left. In `s`'s open
// transaction.
bool TakeOff(Database::Session& s, const std::string& id, const std::string& why, std::string& error) {
  // The player must be read before the deletes: once the run's row is gone, nothing here links its
  // number to him, and the last statement needs his id.
  const Rows who = s.Exec("SELECT player_id FROM runs WHERE id = $1", {id});
  if (!who.ok || who.empty()) {
    error = who.ok ? "no ranked run has the number " + id : who.error;
    return false;
  }
  const std::string player = who.at(0, 0);
  // The order matters: the record is copied out of runs while the row still exists, then the rows
  // that refer to the run go, and the run itself goes last.
  for (const char* sql : {
           "INSERT INTO refused_runs (player_id, address, reason, record) "
           "SELECT player_id, 'admin', $2, record FROM runs WHERE id = $1",
           "DELETE FROM best_runs WHERE run_id = $1",
           "DELETE FROM run_drawings WHERE run_id = $1",
           "DELETE FROM runs WHERE id = $1",
       }) {
    // PostgreSQL refuses a statement given more parameters than it uses, so the reason is passed
    // only to the statement that contains $2.
    const Rows r = s.Exec(
        sql, std::string(sql).find("$2") != std::string::npos ? std::vector<Param>{id, why} : std::vector<Param>{id});
    if (!r.ok) {
      error = r.error;
      return false;
    }
  }
  // The best of the player's other runs, if any, ranks in its place.
  const Rows r = s.Exec(
      "INSERT INTO best_runs (player_id, run_id, distance_cm, achieved_at) "
      "SELECT player_id, id, distance_cm, submitted_at FROM runs WHERE player_id = $1 "
      "ORDER BY distance_cm DESC, submitted_at LIMIT 1 ON CONFLICT (player_id) DO NOTHING",
      {player});
  // If the run removed was not the player's best, his best_runs row is still there and the
  // conflict clause leaves it alone. If it was, the longest remaining run goes in, the earlier one
  // on a tie; with no runs left nothing is inserted, and that is no error.
  if (!r.ok) error = r.error;
  return r.ok;
}

bool Audit(Database::Session& s, const std::string& action, const std::string& target, const std::string& why,
           std::string& error) {
  const Rows r = s.Exec("INSERT INTO admin_audit (actor, action, target, reason) VALUES ($1, $2, $3, $4)",
                        {Actor(), action, target, why});
  if (!r.ok) error = r.error;
  return r.ok;
}

}  // namespace

const char* const kAdminUsage =
    "usage: quillmere-board [--config FILE] admin COMMAND\n"
    "  marked [N]              the last N runs marked for review, with their figures (20)\n"
    "  top [N]                 the top N ranked runs (20)\n"
    "  remove-run RUN REASON   takes a ranked run off the board (its record is kept for review)\n"
    "  ban PLAYER REASON       takes a player's runs off the board and answers his requests 403\n"
    "  audit [N]               the last N admin actions (20)\n";

int Admin(Database& db, const std::vector<std::string>& args) {
  if (args.empty()) return Usage("which command?");
  const std::string& cmd = args[0];
  Database::Session s(db);
  // Stays 20 when no count is given.
  long long n = 20;
  if (cmd == "marked" || cmd == "top" || cmd == "audit") {
    if (args.size() > 2 || (args.size() == 2 && !Count(args[1], n))) return Usage(cmd + " takes a count from 1");
    Rows r;
    if (cmd == "marked")
      r = s.Exec(
          "SELECT r.id, r.submitted_at, p.id, p.name, round(r.distance_cm / 100.0, 2), r.review FROM runs r "
          "JOIN players p ON p.id = r.player_id WHERE r.review IS NOT NULL ORDER BY r.submitted_at DESC LIMIT $1",
          {Param(n)});
    else if (cmd == "top")
      r = s.Exec(
          "SELECT row_number() OVER (ORDER BY b.distance_cm DESC, b.achieved_at, b.player_id), b.run_id, p.id, "
          "p.name, round(b.distance_cm / 100.0, 2), CASE WHEN r.review IS NULL THEN '' ELSE 'marked' END FROM "
          "best_runs b JOIN players p ON p.id = b.player_id "
          "JOIN runs r ON r.id = b.run_id ORDER BY b.distance_cm DESC, b.achieved_at, b.player_id LIMIT $1",
          {Param(n)});
    else
      r = s.Exec("SELECT at, actor, action, target, reason FROM admin_audit ORDER BY id DESC LIMIT $1", {Param(n)});
    if (!r.ok) {
      std::fprintf(stderr, "quillmere-board admin: %s\n", r.error.c_str());
      return 1;
    }
    // The heads follow the column order of the matching SELECT above, so a change to one needs the
    // same change in the other.
    if (cmd == "marked") Print(r, {"run", "sent", "player", "name", "metres", "figures"});
    if (cmd == "top") Print(r, {"rank", "run", "player", "name", "metres", "marked"});
    if (cmd == "audit") Print(r, {"at", "actor", "action", "target", "reason"});
    return 0;
  }
  if (cmd != "remove-run" && cmd != "ban") return Usage("no command " + cmd);
  // The reason is a single argument, so one of several words has to be quoted in the shell.
  if (args.size() != 3 || args[2].empty()) return Usage(cmd + " takes its target and a reason");
  const std::string& target = args[1];
  const std::string& why = args[2];
  // Eighteen digits always fit a signed 64-bit number. Player ids match in lower-case hex only.
  static const std::regex runId("^[0-9]{1,18}$"), playerId("^[0-9a-f]{32}$");
  if (cmd == "remove-run" && !std::regex_match(target, runId)) return Usage("a run is named by its number");
  if (cmd == "ban" && !std::regex_match(target, playerId)) return Usage("a player is named by his 32-digit id");
  std::string error;
  bool ok = s.Exec("BEGIN").ok;
  // The prefix goes to refused_runs only: for the reason "cheating" that table gets "removed by an
  // admin: cheating", while the audit row keeps "cheating".
  if (ok && cmd == "remove-run") ok = TakeOff(s, target, "removed by an admin: " + why, error);
  if (ok && cmd == "ban") {
    const Rows p = s.Exec("UPDATE players SET banned_at = now() WHERE id = $1", {target});
    // No row updated means an unknown id, which is reported as an error. Banning a player again
    // still matches his row, so it renews banned_at and takes off any runs he has.
    ok = p.ok && p.affected == 1;
    if (!ok) error = p.ok ? "no player has the id " + target : p.error;
    const Rows runs = ok ? s.Exec("SELECT id FROM runs WHERE player_id = $1", {target}) : Rows{};
    if (ok && !runs.ok) {
      ok = false;
      error = runs.error;
    }
    // Each pass may put another of the player's runs into best_runs, and a later pass removes that
    // one in turn; after the last run he has no entry left. The first failure ends the loop, and a
    // player without runs passes straight through.
    for (size_t i = 0; ok && i < runs.rows.size(); ++i)
      ok = TakeOff(s, runs.at(i, 0), "the player was banned: " + why, error);
  }
  // The audit row shares the transaction with the change, so if it can't be written the change is
  // not committed either.
  if (ok) ok = Audit(s, cmd, target, why, error);
  if (ok) ok = s.Exec("COMMIT").ok;
  if (!ok) {
    std::fprintf(stderr, "quillmere-board admin: %s: %s\n", cmd.c_str(), error.c_str());
    return 1;
  }
  std::printf("%s %s: done\n", cmd.c_str(), target.c_str());
  return 0;
}

std::string CleanUp(Database& db, const Config& config) {
  Database::Session s(db);
  // A ticket stays while a row in runs holds it, whatever its age. Once TakeOff has deleted that
  // run, its ticket can go at the next clean-up.
  const Rows t = s.Exec(
      "DELETE FROM tickets t WHERE t.issued_at < now() - make_interval(hours => $1) "
      "AND NOT EXISTS (SELECT 1 FROM runs r WHERE r.ticket_id = t.id)",
      {Param(static_cast<long long>(config.ticketHours))});
  const Rows r = s.Exec("DELETE FROM refused_runs WHERE received_at < now() - make_interval(days => $1)",
                        {Param(static_cast<long long>(config.refusedDays))});
  // Both deletes are tried even if the first fails; when both fail, the tickets' error is the one
  // returned.
  if (!t.ok || !r.ok) return "clean-up failed: " + Printable(t.ok ? r.error : t.error);
  return "clean-up: " + std::to_string(t.affected) + " tickets out of date and " + std::to_string(r.affected) +
         " refused records older than " + std::to_string(config.refusedDays) + " days removed";
}

std::string ReviewFigures(const std::vector<uint32_t>& changes, double oneStepShare) {
  // The changes alternate: a press, its release, the next press...
  size_t presses = 0, oneStep = 0;
  // Testing i + 1 leaves out a last press that has no release, and also copes with an empty list,
  // where size() - 1 would wrap around. For 100, 101, 150, 158 this counts two presses, one of
  // them a single step long.
  for (size_t i = 0; i + 1 < changes.size(); i += 2) {
    ++presses;
    oneStep += changes[i + 1] - changes[i] == 1;
  }
  // Too few presses say nothing either way.
  if (presses < 20 || static_cast<double>(oneStep) <= oneStepShare * static_cast<double>(presses)) return {};
  char out[200];
  std::snprintf(out, sizeof out,
                "%zu of %zu presses (%.0f %%) let go one step (20 ms) after they were made; a person's are under "
                "%.0f %%",
                oneStep, presses, 100.0 * static_cast<double>(oneStep) / static_cast<double>(presses),
                100.0 * oneStepShare);
  return out;
}

}  // namespace qm::board
