/*
 * Builds the server's settings in layers: the defaults of Config, then a JSON file, then
 * environment variables, with later layers going over earlier ones. Load drives this. It hands the
 * parsed file to FromJson, which checks names, types and ranges through the small helpers above
 * it, and then tests what depends on the final values, such as the key's length and the verifier's
 * lease. The first thing wrong ends the load with a text in `error` and no Config, so a caller
 * does not see half-read settings.
 */
#include "server/Config.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "server/Address.h"

namespace qm::board {
namespace {

using nlohmann::json;

// Counts the bytes of the key's text as given, not what it may encode: 32 random bytes written in
// hex are 64 characters and pass.
constexpr size_t kMinKeyBytes = 32;

// A missing key is no error: `out` keeps its default. Both bounds are allowed values. The value is
// compared as a long long before it is narrowed, so 5000000000 is refused instead of wrapping into
// range. A number written as 5.0 is a float to the JSON library and is refused as well.
bool Int(const json& j, const char* key, int lo, int hi, int& out, std::string& error) {
  if (!j.contains(key)) return true;
  const json& v = j[key];
  if (!v.is_number_integer() || v.get<long long>() < lo || v.get<long long>() > hi) {
    error =
        std::string("\"") + key + "\" must be a whole number from " + std::to_string(lo) + " to " + std::to_string(hi);
    return false;
  }
  out = v.get<int>();
  return true;
}

// Like Int, leaves the default alone when the key is missing. The length is in bytes, so a letter
// outside ASCII counts for more than one.
bool Text(const json& j, const char* key, size_t maxLength, std::string& out, std::string& error) {
  if (!j.contains(key)) return true;
  const json& v = j[key];
  if (!v.is_string() || v.get<std::string>().size() > maxLength) {
    error = std::string("\"") + key + "\" must be a text of at most " + std::to_string(maxLength) + " characters";
    return false;
  }
  out = v.get<std::string>();
  return true;
}

// Fails when the file cannot be opened. An empty file succeeds with an empty text, which Load then
// reports as not being JSON.
bool ReadFile(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  out = s.str();
  return true;
}

// Fills `c` as it goes, so after a failure some settings are changed and others are not; Load
// throws that Config away.
bool FromJson(const json& j, Config& c, std::string& error) {
  // A new setting has to be added here as well as read below, or a file that uses it is refused.
  static const char* known[] = {"host",
                                "port",
                                "databaseUrl",
                                "databaseConnections",
                                "httpThreads",
                                "requestSeconds",
                                "game",
                                "web",
                                "catalogue",
                                "verifiers",
                                "verifierQueue",
                                "verifierLeaseSeconds",
                                "verifierSeconds",
                                "verifierMemoryMb",
                                "maxRecordBytes",
                                "maxRunSeconds",
                                "ticketKeyFile",
                                "ticketHours",
                                "realTimeShare",
                                "runsPerMinutePerPlayer",
                                "ticketsPerMinutePerPlayer",
                                "requestsPerMinutePerAddress",
                                "playersPerHourPerAddress",
                                "trustedProxies",
                                "refusedDays",
                                "cleanupSeconds",
                                "reviewOneStepShare"};
  if (!j.is_object()) {
    error = "the settings must be one JSON object";
    return false;
  }
  // An unknown name is an error, not skipped: a misspelt "verifer" would otherwise leave the
  // default in force without a word.
  for (auto it = j.begin(); it != j.end(); ++it) {
    bool found = false;
    for (const char* k : known) found = found || it.key() == k;
    if (!found) {
      error = "\"" + it.key() + "\" is not a setting of the board server";
      return false;
    }
  }
  std::string keyFile;
  // The chain stops at the first failure, so `error` speaks of that setting. A lease of 0 is let
  // through on purpose of the range: Load replaces it with a derived one.
  if (!Text(j, "host", 255, c.host, error) || !Int(j, "port", 0, 65535, c.port, error) ||
      !Text(j, "databaseUrl", 4096, c.databaseUrl, error) ||
      !Int(j, "databaseConnections", 1, 64, c.databaseConnections, error) ||
      !Int(j, "httpThreads", 1, 256, c.httpThreads, error) ||
      !Int(j, "requestSeconds", 1, 600, c.requestSeconds, error) || !Text(j, "game", 4096, c.game, error) ||
      !Text(j, "web", 4096, c.web, error) || !Text(j, "catalogue", 4096, c.catalogue, error) ||
      !Int(j, "verifiers", 0, 256, c.verifiers, error) || !Int(j, "verifierQueue", 0, 100000, c.verifierQueue, error) ||
      !Int(j, "verifierSeconds", 1, 3600, c.verifierSeconds, error) ||
      !Int(j, "verifierLeaseSeconds", 0, 7200, c.verifierLeaseSeconds, error) ||
      !Int(j, "verifierMemoryMb", 0, 1 << 20, c.verifierMemoryMb, error) ||
      !Int(j, "maxRecordBytes", 64, 1 << 20, c.maxRecordBytes, error) ||
      !Int(j, "maxRunSeconds", 1, 2 * 3600, c.maxRunSeconds, error) ||
      !Text(j, "ticketKeyFile", 4096, keyFile, error) || !Int(j, "ticketHours", 1, 24 * 30, c.ticketHours, error) ||
      !Int(j, "runsPerMinutePerPlayer", 1, 1000000, c.runsPerMinutePerPlayer, error) ||
      !Int(j, "ticketsPerMinutePerPlayer", 1, 1000000, c.ticketsPerMinutePerPlayer, error) ||
      !Int(j, "requestsPerMinutePerAddress", 1, 10000000, c.requestsPerMinutePerAddress, error) ||
      !Int(j, "playersPerHourPerAddress", 1, 1000000, c.playersPerHourPerAddress, error) ||
      !Int(j, "refusedDays", 1, 3650, c.refusedDays, error) ||
      !Int(j, "cleanupSeconds", 1, 7 * 24 * 3600, c.cleanupSeconds, error))
    return false;
  // Not read through Int, since this is a fraction: 0, 1 and 0.05 are all numbers here, and both
  // ends are allowed.
  if (j.contains("reviewOneStepShare")) {
    const json& v = j["reviewOneStepShare"];
    if (!v.is_number() || v.get<double>() < 0 || v.get<double>() > 1) {
      error = "\"reviewOneStepShare\" must be a number from 0 to 1";
      return false;
    }
    c.reviewOneStepShare = v.get<double>();
  }
  if (j.contains("trustedProxies")) {
    const json& v = j["trustedProxies"];
    bool good = v.is_array() && v.size() <= 64;
    // Stops at the first bad entry. The test for a string comes first, because get<std::string>()
    // throws on another type.
    for (size_t i = 0; good && i < v.size(); ++i) good = v[i].is_string() && IsAddress(v[i].get<std::string>());
    if (!good) {
      error = "\"trustedProxies\" must be a list of at most 64 IP addresses (\"10.0.0.5\", \"fd00::5\")";
      return false;
    }
    c.trustedProxies = v.get<std::vector<std::string>>();
  }
  if (j.contains("realTimeShare")) {
    const json& v = j["realTimeShare"];
    if (!v.is_number() || v.get<double>() < 0 || v.get<double>() > 1) {
      error = "\"realTimeShare\" must be a number from 0 to 1";
      return false;
    }
    c.realTimeShare = v.get<double>();
  }
  // Only the path is in the JSON; the key itself is read from the file it names. Line ends at the
  // file's end are cut below, as a tool or editor often adds one that is not part of the key.
  if (!keyFile.empty()) {
    struct stat st {};
    if (::stat(keyFile.c_str(), &st) != 0 || !ReadFile(keyFile, c.ticketKey)) {
      error = "\"ticketKeyFile\": cannot read " + keyFile;
      return false;
    }
    // Refuses a file with a permission bit set for group or others: 0640 leaves 040 after the mask
    // and fails, 0600 leaves nothing and passes.
    if (st.st_mode & (S_IRWXG | S_IRWXO)) {
      // Four octal digits and the closing zero need 5 bytes; the mask 07777 keeps the number
      // within four digits.
      char mode[8];
      std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
      error = "\"ticketKeyFile\": " + keyFile + " may be read or changed by others (mode " + mode +
              "): anyone who reads the key can sign tickets; chmod 600 it";
      return false;
    }
    while (!c.ticketKey.empty() && (c.ticketKey.back() == '\n' || c.ticketKey.back() == '\r')) c.ticketKey.pop_back();
  }
  return true;
}

}  // namespace

// Plain text that nothing ties to the code: a changed default, range or setting has to be changed
// here by hand.
const char* Config::Help() {
  return "settings (a JSON object in the --config file; the environment's QM_BOARD_LISTEN=host:port,\n"
         "QM_BOARD_DATABASE_URL, QM_BOARD_GAME, QM_BOARD_VERIFIERS and QM_BOARD_TICKET_KEY go over it):\n"
         "  host \"127.0.0.1\"            the address to listen on\n"
         "  port 8380                    the port (0: a free one); one another process holds is refused\n"
         "  databaseUrl                  libpq URL (postgresql:///quillmere_board); never logged\n"
         "  databaseConnections 4        connections the server holds\n"
         "  httpThreads 8                requests served at once\n"
         "  requestSeconds 20            a request must arrive whole within this\n"
         "  game                         the verifier (the quillmere beside the server, else /usr/games/quillmere)\n"
         "  verifiers 2                  replays at once\n"
         "  verifierQueue 16             records waiting beyond this are answered 429\n"
         "  verifierSeconds 30           a replay's time limit\n"
         "  verifierMemoryMb 1024        a replay's address-space limit (0: none)\n"
         "  maxRecordBytes 65536         the largest record taken\n"
         "  maxRunSeconds 3600           the longest run taken\n"
         "  ticketKeyFile                the key tickets are signed with: 32 bytes or more, mode 0600\n"
         "  ticketHours 24               how long a ticket holds\n"
         "  realTimeShare 1              a record must come this share of its play time after its ticket\n"
         "  runsPerMinutePerPlayer 6     sends a player may make\n"
         "  ticketsPerMinutePerPlayer 12 tickets a player may take\n"
         "  requestsPerMinutePerAddress 600, playersPerHourPerAddress 20\n"
         "                               limits per address (IPv6 by its /64)\n"
         "  trustedProxies []            proxies whose X-Forwarded-For names the client\n"
         "  refusedDays 30               refused records are kept this long for review\n"
         "  cleanupSeconds 3600          how often out-of-date tickets and records are removed\n"
         "  reviewOneStepShare 0.05      presses let go after one step beyond this share mark a run for review\n"
         "  web, catalogue               the board's page and the game's catalogue (found by default)\n";
}

// An empty path means no file: the defaults and the environment then make up the settings. The
// order of the steps below is what lets the environment win.
std::optional<Config> Config::Load(const std::string& path, std::string& error) {
  Config c;
  if (!path.empty()) {
    std::string text;
    if (!ReadFile(path, text)) {
      error = path + ": cannot be read";
      return std::nullopt;
    }
    // Exactly 65536 bytes still pass.
    if (text.size() > 64 * 1024) {
      error = path + ": larger than 64 KB";
      return std::nullopt;
    }
    json j;
    try {
      j = json::parse(text);
    } catch (const json::parse_error& e) {
      error = path + ": not JSON at byte " + std::to_string(e.byte) + ": " + e.what();
      return std::nullopt;
    }
    if (!FromJson(j, c, error)) {
      // FromJson names the setting but not the file, so the path is put in front here.
      error = path + ": " + error;
      return std::nullopt;
    }
  }
  auto env = [](const char* name) -> const char* {
    const char* v = std::getenv(name);
    // A variable that is set but empty counts as not set, so it does not wipe a value from the
    // file.
    return v && *v ? v : nullptr;
  };
  if (const char* v = env("QM_BOARD_LISTEN")) {
    std::string s = v;
    // The last colon divides, so an IPv6 host may hold colons: "::1:8380" gives host "::1" and
    // port 8380.
    const size_t colon = s.rfind(':');
    char* end = nullptr;
    // Without a colon, `end` stays null and the port is -1, and the test below refuses both. What
    // follows the number is refused too, as in "8380x".
    const long port = colon == std::string::npos ? -1 : std::strtol(s.c_str() + colon + 1, &end, 10);
    if (colon == std::string::npos || !end || *end || port < 0 || port > 65535) {
      error = "QM_BOARD_LISTEN must be host:port";
      return std::nullopt;
    }
    c.host = s.substr(0, colon);
    c.port = static_cast<int>(port);
  }
  if (const char* v = env("QM_BOARD_DATABASE_URL")) c.databaseUrl = v;
  if (const char* v = env("QM_BOARD_GAME")) c.game = v;
  // Comes before the length test, so the key that will be used is the one tested: a short key from
  // the file does not matter when this replaces it. Line ends are not cut here as they are for the
  // key file.
  if (const char* v = env("QM_BOARD_TICKET_KEY")) c.ticketKey = v;
  // A short key is found by trying: one ticket shows enough to test a guess.
  if (!c.ticketKey.empty() && c.ticketKey.size() < kMinKeyBytes) {
    error = "the ticket key is " + std::to_string(c.ticketKey.size()) + " bytes; it must be at least " +
            std::to_string(kMinKeyBytes) + " (make one with: openssl rand -hex 32)";
    return std::nullopt;
  }
  if (const char* v = env("QM_BOARD_VERIFIERS")) {
    char* end = nullptr;
    const long n = std::strtol(v, &end, 10);
    // The same range as "verifiers" has in FromJson; the two must be changed together.
    if (*end || n < 0 || n > 256) {
      error = "QM_BOARD_VERIFIERS must be a whole number from 0 to 256";
      return std::nullopt;
    }
    c.verifiers = static_cast<int>(n);
  }
  // Done after the file has been read, so it follows the verifierSeconds in force: 30 seconds give
  // a lease of 60, 45 give 75. A derived lease therefore passes the next test.
  if (c.verifierLeaseSeconds == 0) c.verifierLeaseSeconds = c.verifierSeconds + 30;
  // Equal is refused as well: a lease of 30 with a replay limit of 30 could end just as the replay
  // does.
  if (c.verifierLeaseSeconds <= c.verifierSeconds) {
    error = (path.empty() ? std::string() : path + ": ") +
            "\"verifierLeaseSeconds\" must be longer than \"verifierSeconds\": a replay within its time "
            "would otherwise lose its run to another verifier";
    return std::nullopt;
  }
  return c;
}

}  // namespace qm::board
