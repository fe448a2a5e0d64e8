#pragma once
// The shared services of one game: the preference store, the rewarded-ad
// network, the local notifications and the analytics client. The engine owns
// one set; the scene builders hand it to the components that use it, and a
// test builds its own. Each piece opens on its first use, the store in the
// data folder of that moment.

#include <memory>
#include <string>

namespace qm {

class AnalyticsClient;
class LocalAdNetwork;
class LocalNotifications;
class PreferenceStore;
class WorldBoard;

class Services {
 public:
  Services();
  ~Services();
  Services(const Services&) = delete;
  Services& operator=(const Services&) = delete;

  // `prefs.sqlite3` in Application::dataPath(); in memory only, and
  // reported, without a data folder or when the file cannot be held.
  PreferenceStore& prefs();
  // Closes the store; the next prefs() opens it again.
  void ClosePrefs();

  LocalAdNetwork& ads();
  LocalNotifications& notifications();

  // The analytics client for `apiKey`: made on the first call; a later call
  // with another key replaces the key (as the SDK does).
  AnalyticsClient& analytics(const std::string& apiKey);
  // The client once made, else null.
  AnalyticsClient* analyticsIfMade() const { return _analytics.get(); }

  // The world board at `url` (made on the first call, kept in `folder`), or
  // none when `url` is empty: then the board stays local. With `steppedTime`
  // its clock is the engine's, settled at every frame's end.
  WorldBoard* UseWorldBoard(const std::string& url, const std::string& folder, const std::string& playerName,
                            bool steppedTime = false);
  WorldBoard* worldBoard() const { return _board.get(); }

  // Removes every entry of the store, committed at once, and cancels the
  // reminders the erased save had asked for. False (and an error on the
  // log) when the store could not be cleared.
  bool EraseAllPreferences();

 private:
  std::unique_ptr<PreferenceStore> _prefs;
  std::unique_ptr<LocalAdNetwork> _ads;
  std::unique_ptr<LocalNotifications> _notifications;
  std::unique_ptr<AnalyticsClient> _analytics;
  std::unique_ptr<WorldBoard> _board;
};

}  // namespace qm
