#pragma once
// PostgreSQL through libpq: a few connections shared by the request
// threads, every statement with bound parameters, and the schema made and
// moved on by versioned steps when the server starts.

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct pg_conn;

namespace qm::board {

struct Param {
  std::string value;
  bool null = false;
  bool binary = false;  // bytea
  Param(std::string v) : value(std::move(v)) {}
  Param(const char* v) : value(v) {}
  Param(long long v) : value(std::to_string(v)) {}
  static Param Null() {
    Param p("");
    p.null = true;
    return p;
  }
  static Param Bytes(std::string v) {
    Param p(std::move(v));
    p.binary = true;
    return p;
  }
};

struct Rows {
  bool ok = false;
  std::string error;
  std::string state;  // the SQLSTATE of an error ("23505": a unique value taken)
  std::vector<std::vector<std::optional<std::string>>> rows;
  long long affected = 0;
  const std::string& at(size_t row, size_t col) const { return *rows.at(row).at(col); }
  bool empty() const { return rows.empty(); }
};

class Database {
 public:
  // Connects `connections` times; nullptr with `error` (the URL is not in it).
  static std::unique_ptr<Database> Open(const std::string& url, int connections, std::string& error);
  ~Database();

  // One connection, held for a transaction's statements.
  class Session {
   public:
    Session(Database& db);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    // `binaryResult`: columns come back as their raw bytes (for bytea).
    Rows Exec(const std::string& sql, const std::vector<Param>& params = {}, bool binaryResult = false);
    // Several statements without parameters (the schema's steps).
    Rows Script(const std::string& sql);

   private:
    Database& _db;
    pg_conn* _conn;
  };

  // A connection of its own that listens on a channel: Wait() returns when
  // a NOTIFY on it came, or after `seconds`. A dropped connection is made
  // again on the next Wait().
  class Listener {
   public:
    Listener(const std::string& url, const std::string& channel);
    ~Listener();
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;
    // True when a notice came.
    bool Wait(double seconds);

   private:
    bool Connect();
    std::string _url, _channel;
    pg_conn* _conn = nullptr;
  };

  // Makes or moves the schema on to the newest version. False with `error`.
  bool Migrate(std::string& error);
  static int SchemaVersion();
  // Statements that failed since the start.
  long long errors() const { return _errors.load(); }

 private:
  Database() = default;
  pg_conn* Take();
  void Give(pg_conn* c);
  std::mutex _mutex;
  std::condition_variable _free;
  std::vector<pg_conn*> _idle;
  std::vector<pg_conn*> _all;
  std::atomic<long long> _errors{0};
};

}  // namespace qm::board
