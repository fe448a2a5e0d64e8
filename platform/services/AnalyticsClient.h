#pragma once
// The local stand-in for the install-attribution and analytics SDK. The game
// obtains its client for its API key from its Services, opts in or out, connects, and
// sends named events with an optional text value. While opted in and
// connected, each event is appended as one JSON line to
// `analytics-events.jsonl` in the data folder; opted out, events are dropped.
// Events sent before the first connect wait in memory and go out on it.
//
// The API key identifies the game to the service: it is kept only in memory,
// never written to the log or to the events file.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qm {

class AnalyticsClient {
 public:
  static constexpr const char* kEventsFile = "analytics-events.jsonl";

  // The API key from the settings: the environment variable
  // QM_ANALYTICS_API_KEY when set, else "apiKey" of assets/analytics.json.
  // The file is read and checked either way: a missing or malformed one
  // throws DataError, naming the file, the place and the rule.
  static std::string ConfiguredApiKey();

  void OptIn();
  void OptOut();
  // Starts (or restarts) the session with the service. Without an API key the
  // connection is refused and reported once.
  void Connect();
  void SendEvent(const std::string& name);
  void SendEvent(const std::string& name, const std::string& value);

  bool optedIn() const { return _optedIn; }
  bool connected() const { return _connected; }
  bool hasApiKey() const { return !_apiKey.empty(); }
  int connectCount() const { return _connectCount; }
  // Full path of the events file (empty without a data folder).
  static std::string EventsPath();

  // What was recorded, oldest first (for tests).
  struct Event {
    std::string name;
    std::optional<std::string> value;
  };
  // At most the last kRecordedKept of them.
  static constexpr size_t kRecordedKept = 64;
  const std::vector<Event>& recorded() const { return _recorded; }
  void ClearRecorded() { _recorded.clear(); }

 private:
  friend class Services;
  explicit AnalyticsClient(std::string apiKey) : _apiKey(std::move(apiKey)) {}
  // Another key: the session starts again with it.
  void UseKey(const std::string& apiKey);
  void Deliver(const Event& e);
  void Append(const Event& e);

  std::string _apiKey;
  bool _optedIn = false;
  bool _connected = false;
  bool _reportedNoKey = false;
  bool _reportedWriteError = false;
  int _connectCount = 0;
  int64_t _sequence = 0;
  std::vector<Event> _waiting;
  std::vector<Event> _recorded;
};

}  // namespace qm
