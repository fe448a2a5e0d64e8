#include "server/Database.h"

#include <libpq-fe.h>
#include <poll.h>

namespace qm::board {
namespace {

// The schema, one step a version. A step is never edited once it has
// shipped: a change is a new step.
const char* const kSteps[] = {
    // 1: players, tickets, ranked runs, each player's best, and refused
    // records kept for review.
    R"sql(
CREATE TABLE players (
  id text PRIMARY KEY,
  salt text NOT NULL,
  secret_hash text NOT NULL,
  name text NOT NULL,
  created_at timestamptz NOT NULL DEFAULT now()
);
CREATE TABLE tickets (
  id text PRIMARY KEY,
  player_id text NOT NULL REFERENCES players(id),
  seed integer NOT NULL,
  issued_at timestamptz NOT NULL,
  used_at timestamptz
);
CREATE INDEX tickets_player ON tickets(player_id);
CREATE TABLE runs (
  id bigserial PRIMARY KEY,
  player_id text NOT NULL REFERENCES players(id),
  ticket_id text NOT NULL UNIQUE REFERENCES tickets(id),
  distance_cm integer NOT NULL,
  diamonds integer NOT NULL,
  steps integer NOT NULL,
  game_version text NOT NULL,
  record bytea NOT NULL,
  record_sha text NOT NULL,
  replay_seconds double precision NOT NULL,
  submitted_at timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX runs_player ON runs(player_id);
CREATE TABLE best_runs (
  player_id text PRIMARY KEY REFERENCES players(id),
  run_id bigint NOT NULL REFERENCES runs(id),
  distance_cm integer NOT NULL,
  achieved_at timestamptz NOT NULL
);
CREATE INDEX best_runs_rank ON best_runs(distance_cm DESC, achieved_at, player_id);
CREATE TABLE refused_runs (
  id bigserial PRIMARY KEY,
  player_id text,
  address text NOT NULL,
  reason text NOT NULL,
  record bytea NOT NULL,
  received_at timestamptz NOT NULL DEFAULT now()
);
)sql",
    // 2: what the board's web page shows: each player's public number (the
    // id signs in, so it is never shown), the outfit and pack a run was
    // played in, and each ranked run's drawing (the path its replay wrote
    // and the course it crossed).
    R"sql(
ALTER TABLE players ADD COLUMN number bigserial UNIQUE;
CREATE INDEX players_name ON players (lower(name));
ALTER TABLE runs ADD COLUMN outfit text, ADD COLUMN pack text;
CREATE INDEX runs_player_recent ON runs (player_id, submitted_at DESC);
CREATE TABLE run_drawings (
  run_id bigint PRIMARY KEY REFERENCES runs(id),
  path bytea NOT NULL,
  course bytea NOT NULL
);
)sql",
    // 3: names are unique without regard to case, so no player can pass for
    // another. Players who share a name keep it in the order they came; the
    // later ones get a tag of their id's first digits. The unique index
    // serves the search by name the plain one served.
    R"sql(
UPDATE players p SET name = left(p.name, 11) || '-' || left(p.id, 4)
  FROM (SELECT id, row_number() OVER (PARTITION BY lower(name) ORDER BY created_at, id) AS n FROM players) d
  WHERE d.id = p.id AND d.n > 1;
DROP INDEX IF EXISTS players_name;
CREATE UNIQUE INDEX players_name_once ON players (lower(name));
)sql",
    // 4: review and administration: a ranked run's figures when no person
    // plays like that, a banned player, and a line for every admin action.
    R"sql(
ALTER TABLE runs ADD COLUMN IF NOT EXISTS review text;
CREATE INDEX IF NOT EXISTS runs_review ON runs (submitted_at) WHERE review IS NOT NULL;
ALTER TABLE players ADD COLUMN IF NOT EXISTS banned_at timestamptz;
CREATE TABLE IF NOT EXISTS admin_audit (
  id bigserial PRIMARY KEY,
  at timestamptz NOT NULL DEFAULT now(),
  actor text NOT NULL,
  action text NOT NULL,
  target text NOT NULL,
  reason text NOT NULL
);
)sql",
    // 5: the runs waiting for a verdict. Verifier processes anywhere take
    // them with FOR UPDATE SKIP LOCKED under a lease; an entry keeps its id
    // (from the runs' own sequence) when it is ranked, so the id a send is
    // answered with is the ranked run's. The rate limits' buckets, shared
    // by every server of the board.
    R"sql(
CREATE TABLE IF NOT EXISTS run_queue (
  id bigint PRIMARY KEY DEFAULT nextval('runs_id_seq'),
  player_id text NOT NULL REFERENCES players(id),
  ticket_id text NOT NULL UNIQUE REFERENCES tickets(id),
  address text NOT NULL,
  game_version text NOT NULL,
  record bytea,
  record_sha text NOT NULL,
  claimed_cm integer NOT NULL,
  outfit text,
  pack text,
  review text,
  state text NOT NULL DEFAULT 'queued' CHECK (state IN ('queued', 'verifying', 'ranked', 'refused', 'failed')),
  claim text,
  lease_until timestamptz,
  attempts integer NOT NULL DEFAULT 0,
  reason text,
  queued_at timestamptz NOT NULL DEFAULT now(),
  done_at timestamptz
);
CREATE INDEX IF NOT EXISTS run_queue_open ON run_queue (id) WHERE state IN ('queued', 'verifying');
CREATE UNLOGGED TABLE IF NOT EXISTS rate_buckets (
  key text PRIMARY KEY,
  tokens double precision NOT NULL,
  at timestamptz NOT NULL
);
)sql",
    // 6: ranks that stay fast at a million players. The board's order as
    // one ascending key, so that a player's neighbours are a seek on the
    // index either way; and how many players' best lies in each metre, kept
    // with every new best, so that a rank is a sum over the metres above and
    // a count within its own metre, never a count of every row.
    R"sql(
CREATE INDEX IF NOT EXISTS best_runs_order ON best_runs ((-distance_cm), achieved_at, player_id);
CREATE TABLE IF NOT EXISTS rank_metres (
  metre integer PRIMARY KEY,
  players bigint NOT NULL
);
INSERT INTO rank_metres SELECT distance_cm / 100, count(*) FROM best_runs GROUP BY 1 ON CONFLICT DO NOTHING;
)sql",
};

}  // namespace

int Database::SchemaVersion() { return static_cast<int>(std::size(kSteps)); }

std::unique_ptr<Database> Database::Open(const std::string& url, int connections, std::string& error) {
  std::unique_ptr<Database> db(new Database());
  for (int i = 0; i < connections; ++i) {
    pg_conn* c = PQconnectdb(url.c_str());
    if (!c || PQstatus(c) != CONNECTION_OK) {
      error = std::string("cannot connect to the database: ") + (c ? PQerrorMessage(c) : "out of memory");
      while (!error.empty() && error.back() == '\n') error.pop_back();
      if (c) PQfinish(c);
      return nullptr;
    }
    // The server's log is its own: PostgreSQL's notices ("relation already
    // exists, skipping") are not written to stderr.
    PQsetNoticeProcessor(
        c, [](void*, const char*) {}, nullptr);
    db->_all.push_back(c);
    db->_idle.push_back(c);
  }
  return db;
}

Database::~Database() {
  for (pg_conn* c : _all) PQfinish(c);
}

pg_conn* Database::Take() {
  std::unique_lock lock(_mutex);
  _free.wait(lock, [this] { return !_idle.empty(); });
  pg_conn* c = _idle.back();
  _idle.pop_back();
  return c;
}

void Database::Give(pg_conn* c) {
  {
    std::lock_guard lock(_mutex);
    _idle.push_back(c);
  }
  _free.notify_one();
}

Database::Session::Session(Database& db) : _db(db), _conn(db.Take()) {
  // A connection the database dropped is made again before it is used.
  if (PQstatus(_conn) != CONNECTION_OK) PQreset(_conn);
}

Database::Session::~Session() {
  // A transaction left open by an error is not handed on.
  if (PQtransactionStatus(_conn) != PQTRANS_IDLE) PQclear(PQexec(_conn, "ROLLBACK"));
  _db.Give(_conn);
}

Rows Database::Session::Exec(const std::string& sql, const std::vector<Param>& params, bool binaryResult) {
  std::vector<const char*> values;
  std::vector<int> lengths, formats;
  for (const Param& p : params) {
    values.push_back(p.null ? nullptr : p.value.data());
    lengths.push_back(static_cast<int>(p.value.size()));
    formats.push_back(p.binary ? 1 : 0);
  }
  PGresult* res = PQexecParams(_conn, sql.c_str(), static_cast<int>(params.size()), nullptr, values.data(),
                               lengths.data(), formats.data(), binaryResult ? 1 : 0);
  Rows out;
  const ExecStatusType st = PQresultStatus(res);
  if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
    out.error = PQresultErrorMessage(res);
    if (const char* state = PQresultErrorField(res, PG_DIAG_SQLSTATE)) out.state = state;
    _db._errors.fetch_add(1);
    while (!out.error.empty() && out.error.back() == '\n') out.error.pop_back();
    PQclear(res);
    return out;
  }
  out.ok = true;
  const int n = PQntuples(res), m = PQnfields(res);
  out.rows.resize(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    auto& row = out.rows[static_cast<size_t>(i)];
    for (int j = 0; j < m; ++j) {
      if (PQgetisnull(res, i, j))
        row.emplace_back(std::nullopt);
      else
        row.emplace_back(std::string(PQgetvalue(res, i, j), static_cast<size_t>(PQgetlength(res, i, j))));
    }
  }
  const char* affected = PQcmdTuples(res);
  out.affected = affected && *affected ? std::stoll(affected) : 0;
  PQclear(res);
  return out;
}

Rows Database::Session::Script(const std::string& sql) {
  // The simple protocol takes several statements at once.
  PGresult* res = PQexec(_conn, sql.c_str());
  Rows out;
  out.ok = PQresultStatus(res) == PGRES_COMMAND_OK || PQresultStatus(res) == PGRES_TUPLES_OK;
  if (!out.ok) out.error = PQresultErrorMessage(res);
  while (!out.error.empty() && out.error.back() == '\n') out.error.pop_back();
  PQclear(res);
  return out;
}

Database::Listener::Listener(const std::string& url, const std::string& channel) : _url(url), _channel(channel) {
  Connect();
}

Database::Listener::~Listener() {
  if (_conn) PQfinish(_conn);
}

bool Database::Listener::Connect() {
  if (_conn) PQfinish(_conn);
  _conn = PQconnectdb(_url.c_str());
  if (PQstatus(_conn) != CONNECTION_OK) return false;
  // The channel is ours, a fixed identifier: never outside input.
  PGresult* r = PQexec(_conn, ("LISTEN " + _channel).c_str());
  const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
  PQclear(r);
  return ok;
}

bool Database::Listener::Wait(double seconds) {
  const int ms = static_cast<int>(seconds * 1000);
  if (!_conn || PQstatus(_conn) != CONNECTION_OK) {
    // Down: waited out, then tried again.
    ::poll(nullptr, 0, ms);
    Connect();
    return false;
  }
  pollfd p{PQsocket(_conn), POLLIN, 0};
  bool heard = false;
  if (::poll(&p, 1, ms) > 0 && !PQconsumeInput(_conn)) {
    Connect();
    return false;
  }
  while (PGnotify* n = PQnotifies(_conn)) {
    heard = true;
    PQfreemem(n);
  }
  return heard;
}

bool Database::Migrate(std::string& error) {
  Session s(*this);
  auto fail = [&](const std::string& what, const Rows& r) {
    error = what + ": " + r.error;
    return false;
  };
  Rows r = s.Exec("BEGIN");
  if (!r.ok) return fail("cannot begin the schema's update", r);
  // One server at a time moves the schema on; others wait here.
  r = s.Exec("SELECT pg_advisory_xact_lock(7301)");
  if (!r.ok) return fail("cannot lock the schema", r);
  r = s.Exec("CREATE TABLE IF NOT EXISTS board_schema (version integer NOT NULL)");
  if (!r.ok) return fail("cannot make the schema's version table", r);
  r = s.Exec("SELECT coalesce(max(version), 0) FROM board_schema");
  if (!r.ok) return fail("cannot read the schema's version", r);
  const int have = std::stoi(r.at(0, 0));
  if (have > SchemaVersion()) {
    error = "the database's schema is version " + std::to_string(have) + ", newer than this server's " +
            std::to_string(SchemaVersion()) + "; run a newer server";
    return false;
  }
  for (int v = have + 1; v <= SchemaVersion(); ++v) {
    r = s.Script(kSteps[v - 1]);
    if (!r.ok) return fail("schema step " + std::to_string(v) + " failed", r);
  }
  if (have < SchemaVersion()) {
    r = s.Exec("DELETE FROM board_schema");
    if (r.ok) r = s.Exec("INSERT INTO board_schema (version) VALUES ($1)", {Param(SchemaVersion())});
    if (!r.ok) return fail("cannot store the schema's version", r);
  }
  r = s.Exec("COMMIT");
  if (!r.ok) return fail("cannot commit the schema's update", r);
  return true;
}

}  // namespace qm::board
