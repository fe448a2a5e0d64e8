/*
 * Reports best distances and fills one set of rows from either the local board or the world board.
 * Opening the panel draws what is at hand and asks the world board for fresh data; Update then
 * redraws whenever the world board's serial moves past the one last drawn. ShowLocal and ShowWorld
 * both write the same rows, caption, status and page, so each must reset what the other may have
 * left behind. Runs to watch travel the same way: Watch asks, and a later Update takes the record
 * and hands it on.
 */
#include "game/services/LeaderboardManager.h"

#include <algorithm>

#include "game/GameTexts.h"

#include "game/progress/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/services/ExternalLink.h"
#include "platform/services/GameServices.h"
#include "platform/services/WorldBoard.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace qm {

void LeaderboardManager::Start() {
  if (panel) panel->SetActive(false);
  if (!services) return;
  std::string error;
  // Without a sign-in nothing more is done here, so the saved best is not reported either.
  if (!services->SignIn(_playerName, error)) {
    Log::warn("leaderboard: " + error);
    return;
  }
  // The saved best is on the board: put back on a board begun afresh (the
  // old one damaged or lost), a no-op on one that has it.
  if (savedBest) {
    const int best = savedBest();
    if (best > 0 && !services->ReportScore(leaderboardId, best, error)) Log::warn("leaderboard: " + error);
  }
}

void LeaderboardManager::OnNewHighScore(int score) {
  if (!services) return;
  // With nothing waiting _pending is -1 and the new score wins. If 120 failed to go out and 90
  // comes next, 120 is sent, so a lower score never replaces a better one still owed.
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
  if (!world) {
    ShowLocal({});
    return;
  }
  // The answer is not awaited: Update picks it up through the board's serial.
  world->RequestBoard();
  // The last world board stays up while a fresh one is asked for.
  const WorldBoard::View v = world->board();
  if (v.online)
    ShowWorld(v);
  else
    ShowLocal(GameTexts::Or(texts).boardReaching);
}

void LeaderboardManager::Update() {
  if (!world) return;
  // A board that changes while the panel is closed is left alone; the serials still differ when it
  // opens. Both draws of one view record its serial, so an unchanged board is not rebuilt each
  // frame.
  if (IsShowing() && world->boardSerial() != _shownSerial) {
    const WorldBoard::View v = world->board();
    _shownSerial = v.serial;
    if (v.online)
      ShowWorld(v);
    else {
      // The serial was stored above because ShowLocal does not touch it; otherwise an offline
      // board would be logged and redrawn every frame.
      Log::warn("world board: " + v.error);
      ShowLocal(GameTexts::Or(texts).boardOffline);
    }
  }
  // A page no browser could open is said on the board itself.
  if (IsShowing() && !_page.empty() && status) {
    const std::string failure = ExternalLink::TakeFailure();
    if (!failure.empty()) status->SetText(GameTexts::Or(texts).linkFailed);
  }
  // Drained even while the panel is closed. An empty record stops the test before watchRecord
  // runs, which keeps the fetch's own error for the log.
  while (auto f = world->TakeFetched()) {
    std::string error = f->error;
    if (f->record.empty() || !watchRecord || !watchRecord(f->record, error)) {
      Log::warn("world board: run " + std::to_string(f->run) + " cannot be watched: " + error);
      if (status && IsShowing()) status->SetText(GameTexts::Or(texts).runNotFetched);
    }
  }
}

// Reads at most one entry per row. The status line has room for one message: the caller's note
// comes first, then a failed read, then a missing sign-in.
void LeaderboardManager::ShowLocal(const std::string& note) {
  std::string error;
  std::vector<GameServices::Entry> board;
  if (services) board = services->Board(leaderboardId, rows.size(), error);
  for (size_t i = 0; i < rows.size(); ++i) {
    Row& r = rows[i];
    const bool used = i < board.size();
    if (r.root) r.root->SetActive(used);
    if (r.watch) r.watch->SetActive(false);
    // Zero makes Watch refuse the row, so a run left from the world board cannot be requested from
    // a local one.
    r.run = 0;
    if (!used) continue;
    const GameServices::Entry& e = board[i];
    if (r.rank) r.rank->SetText(std::to_string(e.rank));
    if (r.name) r.name->SetText(e.isPlayer ? e.name + " (YOU)" : e.name);
    if (r.score) r.score->SetText(std::to_string(e.score) + "m");
    if (r.date) r.date->SetText(e.date);
    if (r.background) r.background->color = e.isPlayer ? playerRowColour : rowColour;
  }
  // An empty page turns OpenPage into a no-op and stops Update from polling for browser failures.
  _page.clear();
  if (webButton) webButton->SetActive(false);
  if (caption) caption->SetText(GameTexts::Or(texts).localBoard);
  if (status)
    status->SetText(!note.empty()                              ? note
                    : !error.empty()                           ? GameTexts::Or(texts).boardCannotBeRead
                    : services && !services->IsAuthenticated() ? GameTexts::Or(texts).notSignedIn
                                                               : std::string());
  if (!error.empty()) Log::warn("leaderboard: " + error);
}

void LeaderboardManager::ShowWorld(const WorldBoard::View& v) {
  _shownSerial = v.serial;
  std::vector<WorldBoard::Entry> shown = v.top;
  // The player below the top rows takes the last row, with the rank.
  const bool inTop = std::any_of(shown.begin(), shown.end(), [](const WorldBoard::Entry& e) { return e.you; });
  // With 10 rows and 10 top entries, the list is cut to 9 and a player ranked 57 fills the tenth
  // row. With only 6 entries nothing is cut and the player becomes the seventh.
  if (v.you && !inTop && !rows.empty()) {
    if (shown.size() >= rows.size()) shown.resize(rows.size() - 1);
    shown.push_back(*v.you);
  }
  for (size_t i = 0; i < rows.size(); ++i) {
    Row& r = rows[i];
    const bool used = i < shown.size();
    if (r.root) r.root->SetActive(used);
    if (!used) continue;
    const WorldBoard::Entry& e = shown[i];
    r.run = e.run;
    if (r.rank) r.rank->SetText(std::to_string(e.rank));
    if (r.name) r.name->SetText(e.you ? e.name + " (YOU)" : e.name);
    if (r.score) r.score->SetText(std::to_string(static_cast<int64_t>(e.metres)) + "m");
    // The world rows show no date, so one written by the local board must be cleared.
    if (r.date) r.date->SetText({});
    if (r.watch) {
      r.watch->SetActive(e.run > 0);
      // The player's row is in the button's colour: there it takes the rows'.
      if (Image* button = r.watch->GetComponent<Image>()) button->color = e.you ? rowColour : playerRowColour;
    }
    if (r.background) r.background->color = e.you ? playerRowColour : rowColour;
  }
  _page = v.page;
  if (webButton) webButton->SetActive(!_page.empty());
  if (caption) caption->SetText(GameTexts::Or(texts).worldBoard);
  if (status) status->SetText(world && world->inTheClear() ? GameTexts::Or(texts).boardNotEncrypted : std::string());
  Log::print("world board: " + std::to_string(v.top.size()) + " top rows" +
             (v.you ? ", the player ranked " + std::to_string(v.you->rank) : std::string()));
}

void LeaderboardManager::Watch(size_t i) {
  // The index is checked before the row is read.
  if (!world || i >= rows.size() || rows[i].run <= 0) return;
  world->RequestRecord(rows[i].run);
}

void LeaderboardManager::OpenPage() {
  if (_page.empty()) return;
  // Open can succeed here and the browser still fail later; Update reports that case.
  if (!ExternalLink::Open(_page) && status) status->SetText(GameTexts::Or(texts).linkFailed);
}

void LeaderboardManager::Close() {
  if (panel) panel->SetActive(false);
}

bool LeaderboardManager::IsShowing() const { return panel && panel->activeSelf(); }

}  // namespace qm
