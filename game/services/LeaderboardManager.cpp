#include "game/services/LeaderboardManager.h"
#include "game/GameTexts.h"

#include "game/progress/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/services/GameServices.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace qm {

void LeaderboardManager::Start() {
  if (panel) panel->SetActive(false);
  if (!services) return;
  std::string error;
  if (!services->SignIn(_playerName, error)) Log::warn("leaderboard: " + error);
}

void LeaderboardManager::OnNewHighScore(int score) {
  if (!services) return;
  const int64_t best = std::max<int64_t>(score, _pending);
  std::string error;
  if (services->ReportScore(leaderboardId, best, error)) {
    _pending = -1;
    return;
  }
  // Kept for the next report.
  _pending = best;
  Log::warn("leaderboard: " + error + " (the score is reported again with the next one)");
}

void LeaderboardManager::ShowLeaderBoard() {
  if (!panel) return;
  panel->SetActive(true);
  std::string error;
  std::vector<GameServices::Entry> board;
  if (services) board = services->Board(leaderboardId, rows.size(), error);
  for (size_t i = 0; i < rows.size(); ++i) {
    Row& r = rows[i];
    const bool used = i < board.size();
    if (r.root) r.root->SetActive(used);
    if (!used) continue;
    const GameServices::Entry& e = board[i];
    if (r.rank) r.rank->SetText(std::to_string(e.rank));
    if (r.name) r.name->SetText(e.isPlayer ? e.name + " (YOU)" : e.name);
    if (r.score) r.score->SetText(std::to_string(e.score) + "m");
    if (r.date) r.date->SetText(e.date);
    if (r.background) r.background->color = e.isPlayer ? playerRowColour : rowColour;
  }
  if (status)
    status->SetText(!error.empty()                             ? GameTexts::Or(texts).boardCannotBeRead
                    : services && !services->IsAuthenticated() ? GameTexts::Or(texts).notSignedIn
                                                               : std::string());
  if (!error.empty()) Log::warn("leaderboard: " + error);
}

void LeaderboardManager::Close() {
  if (panel) panel->SetActive(false);
}

bool LeaderboardManager::IsShowing() const { return panel && panel->activeSelf(); }

}  // namespace qm
