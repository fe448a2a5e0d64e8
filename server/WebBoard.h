#pragma once
// The board's web page, served by the board server itself:
//   GET /, /players/N, /runs/N   the page (one shell; its script shows the view)
//   GET /web/FILE                its script, style and pictures (server/web/)
//   GET /v1/web/top              the top 100
//   GET /v1/web/players?name=    players whose name holds the text
//   GET /v1/web/players/N        a player's best and recent ranked runs
//   GET /v1/web/runs/N           one ranked run
//   GET /v1/web/runs/N/path      where its figure and rope went (.qmpath)
//   GET /v1/web/runs/N/course    the course it crossed (JSON)
// Every answer carries a strict Content-Security-Policy and an ETag (a
// request that names it is answered 304); no cookie is ever set. A player
// is shown by his public number, never by the id he signs in with.

#include <map>
#include <memory>
#include <string>

namespace httplib {
class Server;
}

namespace qm::board {

class Database;

class WebBoard {
 public:
  // Reads the page's files from `folder` and the outfit and pack names from
  // the game's `catalogue` (empty or unreadable: ids are shown). Nullptr
  // with `error` naming the file and the rule broken.
  static std::unique_ptr<WebBoard> Load(const std::string& folder, const std::string& catalogue, std::string& error);

  void Route(httplib::Server& http, Database& db) const;
  // The headers every answer of the board carries.
  static void SetSecurityHeaders(httplib::Server& http);

  // Bounds on the page's files.
  static constexpr size_t kMaxFiles = 64;
  static constexpr size_t kMaxFileBytes = 2u << 20;
  static constexpr int kTopRows = 100;
  static constexpr int kRecentRuns = 20;
  static constexpr int kFoundPlayers = 50;
  static constexpr size_t kMaxSearch = 32;

  std::string ItemName(const std::string& uid) const;
  size_t files() const { return _files.size(); }

 private:
  struct File {
    std::string body, type, etag;
  };
  std::map<std::string, File> _files;
  std::map<std::string, std::string> _itemNames;
};

}  // namespace qm::board
