/*
 * Makes each shared service on first request and holds it in a unique_ptr, so a reference handed
 * out lasts until that piece is reset. Later requests answer the same object, except that a board
 * with another address replaces the old one. No lock guards this, so calls must not overlap
 * between threads.
 */
#include "platform/services/Services.h"

#include "platform/core/Application.h"
#include "platform/core/EngineLog.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/services/AnalyticsClient.h"
#include "platform/services/LocalAdNetwork.h"
#include "platform/services/LocalNotifications.h"
#include "platform/services/WorldBoard.h"

namespace qm {

// Defined here because the header only forward-declares the services and unique_ptr needs their
// full types.
Services::Services() = default;

Services::~Services() {
  // The ad network's worker may still be raising events into the game:
  // it stops first; the store goes last, after anything that may save.
  _board.reset();
  _ads.reset();
  _analytics.reset();
  _notifications.reset();
  _prefs.reset();
}

PreferenceStore& Services::prefs() {
  if (!_prefs) {
    const std::string& dir = Application::dataPath();
    // Joining an empty folder would name a file at the filesystem root.
    _prefs = std::make_unique<PreferenceStore>(dir.empty() ? std::string() : dir + "/" + PreferenceStore::kFileName);
  }
  return *_prefs;
}

// References from an earlier prefs() dangle after this.
void Services::ClosePrefs() { _prefs.reset(); }

LocalAdNetwork& Services::ads() {
  if (!_ads) _ads = std::make_unique<LocalAdNetwork>();
  return *_ads;
}

LocalNotifications& Services::notifications() {
  if (!_notifications) _notifications = std::make_unique<LocalNotifications>();
  return *_notifications;
}

AnalyticsClient& Services::analytics(const std::string& apiKey) {
  if (!_analytics)
    _analytics.reset(new AnalyticsClient(apiKey));
  else
    _analytics->UseKey(apiKey);
  return *_analytics;
}

WorldBoard* Services::UseWorldBoard(const std::string& url, const std::string& folder, const std::string& playerName,
                                    bool steppedTime) {
  if (url.empty()) return nullptr;
  // With an unchanged address the other arguments are ignored.
  if (!_board || _board->url() != url) {
    // The old board's destructor joins its worker, after up to 1.5 seconds for a queued run, so
    // two workers never share an outbox.
    _board.reset();
    WorldBoard::Settings settings{url, folder, playerName};
    settings.steppedTime = steppedTime;
    _board = std::make_unique<WorldBoard>(settings);
  }
  return _board.get();
}

bool Services::EraseAllPreferences() {
  bool ok = prefs().DeleteAll();
  // The notifications the erased save had asked for go with it.
  notifications().CancelAll();
  if (ok)
    EngineLog::Warning("Every stored preference was erased");
  else
    EngineLog::Error("Could not erase the stored preferences");
  return ok;
}

}  // namespace qm
