#pragma once
// The runs waiting for a verdict, in the run_queue table: a send puts a run
// there and is answered at once; verifier processes, on any machine, take
// the oldest one nobody holds (FOR UPDATE SKIP LOCKED) under a lease, replay
// it and write the verdict, the ticket's use and the ranking in one
// transaction. A verifier that dies mid-replay leaves its run to the next
// one to look once the lease has run out; a verdict whose lease was taken
// over is not written, so a run is ranked once however many replayed it.

#include <optional>
#include <string>

#include "server/Database.h"
#include "server/Verifier.h"

namespace qm::board {

struct QueuedRun {
  long long id = 0;
  std::string player, ticket, record, claim;
  long long claimedCm = 0;
  int attempts = 0;
};

namespace queue {

// A replay that failed for no fault of the record's is tried this many
// times; then the run is answered as not verifiable now (the game sends it
// again, and the ticket is not spent).
constexpr int kAttempts = 3;

// "12.34" for a distance in centimetres.
std::string Metres(long long cm);

// Takes the oldest waiting run of `gameVersion` (or one whose lease ran
// out) for `leaseSeconds`. Nullopt when none waits, or with `error`.
std::optional<QueuedRun> Take(Database::Session& s, const std::string& gameVersion, int leaseSeconds,
                              std::string& error);
// Writes what the replay found: ranked, refused (kept for review, the
// ticket spent) or, when the replay failed, back in the queue. False with
// `error` when nothing was written (the lease was taken over, or the
// database failed).
bool Decide(Database::Session& s, const QueuedRun& run, const Replayed& replayed, std::string& error);
// Gives a run back untouched (its verifier is stopping).
void Release(Database::Session& s, const QueuedRun& run);
// Runs waiting and being verified.
bool Waiting(Database::Session& s, long long& queued, long long& verifying);

// The place of a best distance on the board.
long long RankOf(Database::Session& s, long long cm);

}  // namespace queue
}  // namespace qm::board
