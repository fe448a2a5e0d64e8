#pragma once
// The leaderboard: signs the player in at start, reports every new best
// distance, and shows the board over the game on request. A report that
// fails is logged and made again with the next one; play never waits on it.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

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
  };

  GameServices* services = nullptr;
  std::string leaderboardId = "best_distance";
  SceneObject* panel = nullptr;  // the board's screen
  std::vector<Row> rows;
  Text* status = nullptr;  // "NOT SIGNED IN", a failure, or empty
  Color rowColour = Color::clear(), playerRowColour = Color::white();

  void Start() override;
  void OnNewHighScore(int score);
  void ShowLeaderBoard();
  void Close();
  bool IsShowing() const;
  const std::string& playerName() const { return _playerName; }
  int64_t pendingScore() const { return _pending; }

 private:
  std::string _playerName;
  int64_t _pending = -1;  // a best not yet recorded
};

}  // namespace qm
