#pragma once
// Game services as the game sees them: a signed-in player, scores reported
// to a leaderboard, and the leaderboard read back for its screen. One
// implementation here, LocalGameServices, keeps the board in the data folder;
// an online service can take its place behind the same calls.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qm {

class GameServices {
 public:
  struct Entry {
    int rank = 0;  // 1 for the best; equal scores share a rank
    std::string name;
    int64_t score = 0;
    std::string date;  // local "YYYY-MM-DD" of the report, "" for the board's own rows
    bool isPlayer = false;
  };

  virtual ~GameServices() = default;
  // Signs the player in; the name shown on the board.
  virtual bool SignIn(std::string& playerName, std::string& error) = 0;
  virtual bool IsAuthenticated() const = 0;
  // Records a score if it beats the player's best on that board. False with a
  // reason when it could not be recorded (nothing is half written).
  virtual bool ReportScore(const std::string& board, int64_t score, std::string& error) = 0;
  // The board, best first, at most `maxRows` rows and the player's row.
  virtual std::vector<Entry> Board(const std::string& board, size_t maxRows, std::string& error) = 0;
};

// The board in an SQLite file of its own; the board's standing rows (names
// and scores that come with the game) are merged in when read.
class LocalGameServices : public GameServices {
 public:
  struct Standing {
    std::string name;
    int64_t score;
  };
  // `path`: the file; `player`: the local profile's name.
  LocalGameServices(std::string path, std::string player);
  ~LocalGameServices() override;

  std::vector<Standing> standings;

  bool SignIn(std::string& playerName, std::string& error) override;
  bool IsAuthenticated() const override { return _signedIn; }
  bool ReportScore(const std::string& board, int64_t score, std::string& error) override;
  std::vector<Entry> Board(const std::string& board, size_t maxRows, std::string& error) override;

  // The operating system user's display name (the full name when the account
  // has one), "Player" when there is none.
  static std::string LocalProfileName();

 private:
  bool Open(std::string& error);
  struct Db;
  std::unique_ptr<Db> _db;
  std::string _path, _player;
  bool _signedIn = false;
};

}  // namespace qm
