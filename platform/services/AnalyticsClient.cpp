#include "platform/services/AnalyticsClient.h"
#include "platform/core/Files.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include <nlohmann/json.hpp>

#include "platform/core/Application.h"
#include "platform/core/Clock.h"
#include "platform/core/DataFile.h"
#include "platform/core/EngineLog.h"

namespace qm {

void AnalyticsClient::UseKey(const std::string& apiKey) {
  if (_apiKey == apiKey) return;
  _apiKey = apiKey;
  _connected = false;
  _reportedNoKey = false;
}

std::string AnalyticsClient::ConfiguredApiKey() {
  // The file is game data like any other: read and checked even when the
  // environment names the key, so a broken file stops the game at start.
  DataDocument doc = DataDocument::Load("analytics.json");
  const DataNode key = doc.root()["apiKey"];
  std::string fromFile = key.asString();
  if (fromFile.size() > 256) key.Fail("must be a text of at most 256 characters");
  doc.CheckAllRead();
  if (const char* env = std::getenv("QM_ANALYTICS_API_KEY"); env && *env) return env;
  return fromFile;
}

std::string AnalyticsClient::EventsPath() {
  const std::string& dir = Application::dataPath();
  return dir.empty() ? std::string() : dir + "/" + kEventsFile;
}

void AnalyticsClient::OptIn() { _optedIn = true; }

void AnalyticsClient::OptOut() {
  _optedIn = false;
  // Whatever waited for a connection was gathered without consent to send it.
  _waiting.clear();
}

void AnalyticsClient::Connect() {
  if (_apiKey.empty()) {
    _connected = false;
    if (!_reportedNoKey) EngineLog::Warning("analytics: no API key is set; events are not recorded");
    _reportedNoKey = true;
    return;
  }
  // Must be set before the held events are delivered, or `Deliver()` would put them back in the
  // waiting list.
  _connected = true;
  ++_connectCount;
  std::vector<Event> waiting;
  waiting.swap(_waiting);
  for (auto& e : waiting) Deliver(e);
}

// No value at all differs from an empty one: here the line has no "value" field, while an empty
// string is written as such.
void AnalyticsClient::SendEvent(const std::string& name) { Deliver({name, std::nullopt}); }

void AnalyticsClient::SendEvent(const std::string& name, const std::string& value) { Deliver({name, value}); }

void AnalyticsClient::Deliver(const Event& e) {
  if (!_optedIn) return;
  if (!_connected) {
    // Without a key `Connect()` refuses, so there is nothing to wait for and the event is dropped.
    if (!_apiKey.empty()) _waiting.push_back(e);
    return;
  }
  // The newest events only: a long session sends one or more every run,
  // and they are on disk already.
  if (_recorded.size() >= kRecordedKept) _recorded.erase(_recorded.begin(), _recorded.begin() + kRecordedKept / 2);
  // At 64 events the oldest 32 go first, so this one makes 33; dropping half at once avoids
  // shifting the list for each new event.
  _recorded.push_back(e);
  Append(e);
}

void AnalyticsClient::Append(const Event& e) {
  const std::string path = EventsPath();
  if (path.empty()) return;
  nlohmann::json line;
  line["seq"] = ++_sequence;
  line["time"] = Clock::Now().ToString();
  line["event"] = e.name;
  if (e.value) line["value"] = *e.value;
  std::string text = line.dump() + "\n";
  FILE* f = Files::OpenPrivateAppend(path);
  bool ok = f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
  if (f) ok = (std::fclose(f) == 0) && ok;
  if (!ok && !_reportedWriteError) {
    EngineLog::Warning(Files::NotARegularFile(path)
                           ? Str("analytics: ", path,
                                 " is not a regular file; it is left alone and events are kept "
                                 "in memory only")
                           : Str("analytics: cannot append to ", path, "; events are kept in memory only"));
    _reportedWriteError = true;
  }
}

}  // namespace qm
