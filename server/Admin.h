#pragma once
// The operator's side of the board, beside the server:
//   quillmere-board [--config FILE] admin marked [N]      runs marked for review
//   quillmere-board [--config FILE] admin top [N]         the top runs
//   quillmere-board [--config FILE] admin remove-run ID REASON
//   quillmere-board [--config FILE] admin ban PLAYER REASON
// Every change leaves a line in admin_audit (who, when, what, why). A run
// removed, or every run of a banned player, leaves the board and is kept in
// refused_runs for review; a banned player's requests are answered 403.
// The server's clean-up is here too.

#include <cstdint>
#include <string>
#include <vector>

namespace qm::board {

class Database;
struct Config;

// Runs one admin command; its output on stdout, a refusal on stderr. The
// exit code: 0 done, 2 a command or argument that is not right, 1 a failure.
int Admin(Database& db, const std::vector<std::string>& args);
extern const char* const kAdminUsage;

// Forgets what is no longer needed: tickets unused past their hours (and
// used ones no ranked run holds), refused records older than
// `refusedDays`. Returns a line saying what went, or the failure.
std::string CleanUp(Database& db, const Config& config);

// The figures that mark a run whose presses no person makes, or empty: the
// share of presses let go one step after they were made, beside the limit.
std::string ReviewFigures(const std::vector<uint32_t>& changes, double oneStepShare);

}  // namespace qm::board
