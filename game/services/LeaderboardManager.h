#pragma once
// The leaderboard: signs the player in at start, reports every new best
// distance, and shows the board over the game on request. A report that
// fails is logged and made again with the next one; play never waits on it.
//
// With a world board the panel shows the world's top rows and the player's
// rank as they arrive, each row with WATCH (its run fetched and replayed);
// while the server cannot be reached it shows the local board, "OFFLINE".

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/services/WorldBoard.h"

namespace qm {

struct GameTexts;

class GameServices;
class Image;
class Text;

class LeaderboardManager : public Component {
 public:
  const GameTexts* texts = nullptr;  // what its status line says
  struct Row {
    SceneObject* root = nullptr;
    Image* background = nullptr;
    Text *rank = nullptr, *name = nullptr, *score = nullptr, *date = nullptr;
    SceneObject* watch = nullptr;  // WATCH, on world rows
    int64_t run = 0;               // the world row's run
  };

  GameServices* services = nullptr;
  std::string leaderboardId = "best_distance";
  // The best distance the save holds, in whole metres (the settings store's).
  std::function<int()> savedBest;
  SceneObject* panel = nullptr;  // the board's screen
  std::vector<Row> rows;
  Text* status = nullptr;   // "NOT SIGNED IN", a failure, or empty
  Text* caption = nullptr;  // which board is shown
  // SEE ON THE WEB: shown while the world board shown has a web page.
  SceneObject* webButton = nullptr;
  WorldBoard* world = nullptr;  // null: the board is local
  // Plays a fetched record; false with a reason when it cannot.
  std::function<bool(const std::string& record, std::string& error)> watchRecord;
  Color rowColour = Color::clear(), playerRowColour = Color::white();

  void Start() override;
  void Update() override;
  void OnNewHighScore(int score);
  void ShowLeaderBoard();
  void Close();
  bool IsShowing() const;
  // WATCH on row `i`: its run's record is fetched, then played.
  void Watch(size_t i);
  // SEE ON THE WEB: the board's page, in the desktop's browser.
  void OpenPage();
  const std::string& page() const { return _page; }
  const std::string& playerName() const { return _playerName; }
  int64_t pendingScore() const { return _pending; }

 private:
  void ShowLocal(const std::string& status);
  void ShowWorld(const WorldBoard::View& v);
  std::string _playerName;
  int64_t _pending = -1;  // a best not yet recorded
  uint64_t _shownSerial = 0;
  std::string _page;  // the world board's page, while one is shown
};

}  // namespace qm
