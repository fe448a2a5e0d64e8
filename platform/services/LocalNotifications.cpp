/*
 * Keeps reminders in a JSON file and sets systemd user timers for them by running outside programs
 * through the replaceable run member. Schedule reads the file, merges in the new entry, saves,
 * then arms its timer; RestoreAtStart and CancelAll begin from the same Load. The file is the only
 * store of scheduled entries: nothing but the channel ids is held in memory, so every operation
 * reads it afresh. A timer is tied to its entry solely by the unit name derived from kind and
 * instant, which is how a later run can stop a timer it did not start.
 */
#include "platform/services/LocalNotifications.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/core/Application.h"
#include "platform/core/EngineLog.h"
#include "platform/core/Files.h"

extern char** environ;

namespace qm {

namespace {

// Runs the program with its output caught, so a failure is said on the log
// with the program's own words rather than as a stray line of stderr.
int RunAndWait(const std::vector<std::string>& args) {
  // posix_spawnp wants writable char pointers, so argv points into this copy; the strings must not
  // be changed or moved until the spawn is done.
  std::vector<std::string> copy = args;
  std::vector<char*> argv;
  for (std::string& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  int out[2];
  // Close-on-exec keeps both pipe ends out of the program; the dup2 copies made on 1 and 2 lose
  // that flag and stay open in it.
  if (pipe2(out, O_CLOEXEC) != 0) return -1;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&fa, out[1], 1);
  posix_spawn_file_actions_adddup2(&fa, out[1], 2);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  // The parent's write end has to go before reading, otherwise the loop below would never see end
  // of file.
  close(out[1]);
  std::string said;
  char buf[1024];
  for (;;) {
    const ssize_t n = read(out[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    // Reading goes on past the limit so the program never blocks on a full pipe; only the storing
    // stops. The last append may start at 4095 bytes, so at most 5119 are kept.
    if (said.size() < 4096) said.append(buf, static_cast<size_t>(n));
  }
  close(out[0]);
  // Checked after the pipe is drained and closed, so a failed spawn leaks no descriptor; there is
  // no child to wait for then.
  if (spawned != 0) {
    EngineLog::Warning(Str("notifications: ", args[0], " could not be run"));
    return -1;
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A program ended by a signal has no exit status and counts as -1, the same as one that never
  // started.
  const int rc = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  while (!said.empty() && (said.back() == '\n' || said.back() == ' ')) said.pop_back();
  if (rc != 0 && !said.empty()) EngineLog::Warning(Str("notifications: ", args[0], " said: ", said));
  return rc;
}

// An unset PATH is treated as empty, giving false, and empty entries are skipped rather than taken
// as the current folder.
bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "");
  std::string dir;
  while (std::getline(dirs, dir, ':'))
    if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) return true;
  return false;
}

// A GVariant text literal of a string: quoted, with quotes, backslashes and
// control characters escaped, so gdbus reads it back exactly.
std::string VariantString(const std::string& s) {
  std::string out = "'";
  for (char c : s) {
    switch (c) {
      case '\'': out += "\\'"; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char esc[8];
          std::snprintf(esc, sizeof esc, "\\u%04x", static_cast<unsigned>(c));
          out += esc;
        } else {
          out += c;
        }
    }
  }
  return out + "'";
}

// Prints the fields in whatever zone the DateTime carries: local for the stored fireAt, UTC when
// given the result of FromUnix.
std::string CalendarText(const DateTime& t) {
  char when[32];
  std::snprintf(when, sizeof when, "%04d-%02d-%02d %02d:%02d:%02d", t.year(), t.month(), t.day(), t.hour(), t.minute(),
                t.second());
  return when;
}

DateTime FromUnix(int64_t unix) { return DateTime{DateTime::UnixEpochTicks + unix * DateTime::TicksPerSecond, 0}; }

// Fractions of a second are dropped, so two times within the same second count as the same instant
// when reminders are compared.
int64_t ToUnix(const DateTime& t) { return (t.utcTicks - DateTime::UnixEpochTicks) / DateTime::TicksPerSecond; }

int64_t NowUnix() { return ToUnix(Clock::Now()); }

// Cuts to at most kMaxText bytes, which is also the limit Load enforces, so a text cut here is not
// refused on reading. With a three-byte character at bytes 499 to 501, s[500] is a continuation
// byte, n steps back to 499 and the whole character is dropped.
std::string CutText(std::string s) {
  if (s.size() <= LocalNotifications::kMaxText) return s;
  size_t n = LocalNotifications::kMaxText;
  while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;  // whole UTF-8 characters
  s.resize(n);
  return s;
}

}  // namespace

LocalNotifications::LocalNotifications() : run(RunAndWait) {}

// Leaves the schedule file and any timers already set as they are; CancelAll deals with those.
void LocalNotifications::Reset() {
  _channels.clear();
  run = RunAndWait;
}

std::string LocalNotifications::Path() const { return Application::dataPath() + "/notifications.json"; }

// Built from the UTC instant, so the name stays the same when the local zone changes between runs.
// Kind "chest" at 86400 gives quillmere-notify-chest-19700102T000000.
std::string LocalNotifications::UnitName(const Scheduled& s) {
  const DateTime utc = FromUnix(s.fireAtUnix);
  char stamp[24];
  std::snprintf(stamp, sizeof stamp, "%04d%02d%02dT%02d%02d%02d", utc.year(), utc.month(), utc.day(), utc.hour(),
                utc.minute(), utc.second());
  return "quillmere-notify-" + s.kind + "-" + stamp;
}

// Gives the first obstacle found. Headless comes first, so such a run never gets as far as
// starting a program. An empty result also promises callers that the bus address is set, which
// they rely on when they pass getenv's result on.
std::string LocalNotifications::deliveryProblem() const {
  if (Application::headless()) return "a headless run";
  const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (!bus || !*bus) return "no session bus (DBUS_SESSION_BUS_ADDRESS is not set)";
  if (!OnPath("systemd-run")) return "systemd-run is not installed (package systemd)";
  if (!OnPath("gdbus")) return "gdbus is not installed (package libglib2.0-bin)";
  return "";
}

// The values follow the order of the Notify call: application, id to replace (0 for a new one),
// icon, title, text, actions, hints, timeout (-1 leaves it to the desktop). The "--" is needed for
// values that begin with a dash.
std::vector<std::string> LocalNotifications::NotifyCommand(const std::string& title, const std::string& text) {
  return {"gdbus",
          "call",
          "--session",
          "--dest",
          "org.freedesktop.Notifications",
          "--object-path",
          "/org/freedesktop/Notifications",
          "--method",
          "org.freedesktop.Notifications.Notify",
          "--",
          "'Quillmere'",
          "uint32 0",
          "'quillmere'",
          VariantString(title),
          VariantString(text),
          "@as []",
          "@a{sv} {'desktop-entry': <'io.github.quillmere.quillmere'>}",
          "int32 -1"};
}

// --collect lets systemd unload the unit even after a failure, so its name becomes free again.
// AccuracySec narrows systemd's default window of a minute. The bus address is passed along
// because the command is started by the user manager, not by the game.
std::vector<std::string> LocalNotifications::TimerCommand(const Scheduled& s, const std::string& busAddress) {
  // The time in UTC, named as such: the timer fires at the instant meant,
  // whatever zone the user manager runs in.
  std::vector<std::string> argv = {"systemd-run",
                                   "--user",
                                   "--collect",
                                   "--quiet",
                                   "--unit=" + UnitName(s),
                                   "--on-calendar=" + CalendarText(FromUnix(s.fireAtUnix)) + " UTC",
                                   "--timer-property=AccuracySec=1s",
                                   "--setenv=DBUS_SESSION_BUS_ADDRESS=" + busAddress,
                                   "--"};
  for (std::string& a : NotifyCommand(s.title, s.text)) argv.push_back(std::move(a));
  return argv;
}

// Gives the stored entries, or none when there is no data folder or no file. A damaged file also
// gives none, but is first moved aside with a warning, so even a plain read can change the disk.
std::vector<LocalNotifications::Scheduled> LocalNotifications::Load() {
  std::vector<Scheduled> out;
  if (Application::dataPath().empty()) return out;
  const std::string path = Path();
  std::error_code ec;
  // symlink_status does not follow links, so a dangling link counts as present and goes on to the
  // read instead of passing for a missing file.
  if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec))) return out;
  std::string problem;
  std::optional<std::string> text = Files::ReadAll(path, Files::kSmallLimit, problem);
  // Every field is checked: one wrong value makes the whole file suspect.
  auto check = [&](const nlohmann::json& j) -> std::string {
    if (!j.is_object()) return "not a JSON object";
    if (j.contains("channels")) {
      if (!j["channels"].is_array()) return "\"channels\" is not a list";
      for (const auto& c : j["channels"])
        if (!c.is_string()) return "a channel is not a text";
    }
    // contains must come before the lookup: j is const, and operator[] on a const JSON object must
    // not be given a missing key.
    if (!j.contains("scheduled") || !j["scheduled"].is_array()) return "\"scheduled\" is not a list";
    if (j["scheduled"].size() > kMaxScheduled) return Str("more than ", kMaxScheduled, " entries");
    size_t i = 0;
    for (const auto& e : j["scheduled"]) {
      const std::string at = Str("entry ", i++, ": ");
      if (!e.is_object()) return at + "not an object";
      for (const char* key : {"kind", "channel", "title", "text", "fireAt"})
        if (!e.contains(key) || !e[key].is_string() || e[key].get_ref<const std::string&>().size() > kMaxText)
          return Str(at, "\"", key, "\" is not a text of at most ", kMaxText, " bytes");
      Scheduled s;
      s.kind = e["kind"].get<std::string>();
      s.channel = e["channel"].get<std::string>();
      s.title = e["title"].get<std::string>();
      s.text = e["text"].get<std::string>();
      s.fireAt = e["fireAt"].get<std::string>();
      // The kind becomes part of a systemd unit name, hence the narrow alphabet.
      if (s.kind.empty() || s.kind.find_first_not_of("abcdefghijklmnopqrstuvwxyz") != std::string::npos)
        return at + "\"kind\" is not a word of small letters";
      std::string iso = s.fireAt;
      if (iso.size() == 19 && iso[10] == ' ') iso[10] = 'T';
      const auto local = DateTime::ParseLocal(iso, Clock::UtcOffsetAt(Clock::Now().utcTicks));
      if (!local) return at + "\"fireAt\" is not a local time YYYY-MM-DD HH:MM:SS";
      if (e.contains("fireAtUnix")) {
        if (!e["fireAtUnix"].is_number_integer()) return at + "\"fireAtUnix\" is not a whole number";
        s.fireAtUnix = e["fireAtUnix"].get<int64_t>();
        if (s.fireAtUnix < 0 || s.fireAtUnix > 253402300799) return at + "\"fireAtUnix\" is out of range";
      } else {
        s.fireAtUnix = ToUnix(*local);  // written before the instant was kept
      }
      out.push_back(std::move(s));
    }
    return "";
  };
  if (text) {
    // With exceptions turned off, bad JSON comes back as a discarded value instead of throwing.
    const nlohmann::json j = nlohmann::json::parse(*text, nullptr, false);
    problem = j.is_discarded() ? "not valid JSON" : check(j);
    if (!problem.empty()) problem = Str(path, ": ", problem);
  }
  if (problem.empty()) return out;
  // check appends entries as it goes, so those before the faulty one are already in the list.
  out.clear();
  std::string why;
  const std::string aside = Files::MoveAside(path, why);
  if (aside.empty())
    EngineLog::Warning(Str("notifications: the schedule is damaged (", problem, ") and could not be moved aside (", why,
                           "); reminders are not kept this session"));
  else
    EngineLog::Warning(Str("notifications: the schedule was damaged (", problem, "); it was moved to ", aside,
                           " and a new one is started"));
  return out;
}

// A failed write is only logged, and callers carry on: Schedule still arms its timer.
void LocalNotifications::Save(const std::vector<Scheduled>& all) const {
  nlohmann::json j;
  j["channels"] = _channels;
  j["scheduled"] = nlohmann::json::array();
  for (const Scheduled& s : all)
    j["scheduled"].push_back({{"kind", s.kind},
                              {"channel", s.channel},
                              {"title", s.title},
                              {"text", s.text},
                              {"fireAt", s.fireAt},
                              {"fireAtUnix", s.fireAtUnix}});
  std::string error;
  if (Application::dataPath().empty()) return;
  if (!Files::WriteAtomically(Path(), j.dump(2), 0600, error)) EngineLog::Warning("notifications: " + error);
}

// Only the id decides: a second registration with another name returns false and changes nothing.
// The id reaches the disk with the next Save.
bool LocalNotifications::RegisterChannel(const Channel& c) {
  if (std::find(_channels.begin(), _channels.end(), c.id) != _channels.end()) return false;
  _channels.push_back(c.id);
  EngineLog::Info("notifications: channel '" + c.id + "' (" + c.name + ") registered");
  return true;
}

void LocalNotifications::Arm(const Scheduled& s) {
  const std::string problem = deliveryProblem();
  if (!problem.empty()) {
    EngineLog::Info(Str("notifications: '", s.title, "' is kept in the schedule for ", s.fireAt,
                        "; not delivered here: ", problem));
    return;
  }
  // One of the same kind and time is the same reminder: its timer goes first.
  const std::string unit = UnitName(s);
  // systemd refuses a unit name already in use. The status is ignored, since usually there is no
  // such timer to stop.
  run({"systemctl", "--user", "stop", unit + ".timer"});
  const int rc = run(TimerCommand(s, std::getenv("DBUS_SESSION_BUS_ADDRESS")));
  if (rc != 0)
    EngineLog::Warning(Str("notifications: the timer for '", s.title, "' could not be set (systemd-run status ", rc,
                           "); it stays in the schedule and is set again at the next start"));
  else
    EngineLog::Info(Str("notifications: '", s.title, "' at ", s.fireAt));
}

void LocalNotifications::Schedule(const std::string& kind, const std::string& channel, const std::string& title,
                                  const std::string& text, const DateTime& t) {
  Scheduled s{kind, channel, CutText(title), CutText(text), CalendarText(t), ToUnix(t)};
  std::vector<Scheduled> all = Load();
  const int64_t now = NowUnix();
  all.erase(std::remove_if(all.begin(), all.end(),
                           [&](const Scheduled& o) {
                             // The comparison is strict, so an entry due in this very second is
                             // kept.
                             return o.fireAtUnix < now || (o.kind == kind && o.fireAtUnix == s.fireAtUnix);
                           }),
            all.end());
  all.push_back(s);
  std::stable_sort(all.begin(), all.end(),
                   [](const Scheduled& a, const Scheduled& b) { return a.fireAtUnix < b.fireAtUnix; });
  // Sorted by time, the list loses its front: of 33 entries the earliest goes and the last 32
  // stay.
  if (all.size() > kMaxScheduled) all.erase(all.begin(), all.end() - kMaxScheduled);
  // Saved before arming, so a reminder whose timer cannot be set is still on disk for
  // RestoreAtStart.
  Save(all);
  Arm(s);
}

void LocalNotifications::RestoreAtStart() {
  std::vector<Scheduled> all = Load();
  if (all.empty()) return;
  const int64_t now = NowUnix();
  // Past entries move to the front with order kept. With now at 100, times 50, 100, 90 become 50,
  // 90, 100 and firstToCome points at 100, so two are past. The count is taken before the erase,
  // which invalidates the iterator.
  const auto firstToCome =
      std::stable_partition(all.begin(), all.end(), [&](const Scheduled& s) { return s.fireAtUnix < now; });
  const size_t past = static_cast<size_t>(firstToCome - all.begin());
  all.erase(all.begin(), firstToCome);
  if (past > 0) Save(all);
  const std::string problem = deliveryProblem();
  if (problem.empty()) {
    for (const Scheduled& s : all) {
      // The timer from an earlier run may still be waiting under this name, and would make the new
      // one fail.
      run({"systemctl", "--user", "stop", UnitName(s) + ".timer"});
      run(TimerCommand(s, std::getenv("DBUS_SESSION_BUS_ADDRESS")));
    }
  }
  EngineLog::Info(Str("notifications: ", all.size(), " reminder(s) still to come ",
                      problem.empty() ? "armed again" : "kept in the schedule (not delivered here: " + problem + ")",
                      ", ", past, " past one(s) dropped"));
}

void LocalNotifications::CancelAll() {
  // Read before the file is removed, since the unit names to stop can only be worked out from its
  // entries.
  const std::vector<Scheduled> all = Load();
  if (canDeliver())
    for (const Scheduled& s : all) run({"systemctl", "--user", "stop", UnitName(s) + ".timer"});
  std::remove(Path().c_str());
  if (!all.empty()) EngineLog::Info("notifications: every scheduled notification cancelled");
}

std::vector<LocalNotifications::Scheduled> LocalNotifications::scheduled() { return Load(); }

}  // namespace qm
