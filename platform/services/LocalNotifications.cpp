/*
 * Keeps the schedule in a JSON file and mirrors each entry as a systemd user timer when the
 * session can deliver it. The file is read afresh for each operation and only the channel ids live
 * in memory, so entries made by an earlier run can still be replaced or cancelled. A notification
 * is saved before any timer is set, and therefore stays listed when delivery fails. The kind is
 * the key throughout: it picks the entry to replace and names the timer's unit.
 */
#include "platform/services/LocalNotifications.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/core/Application.h"
#include "platform/core/EngineLog.h"

// POSIX leaves this declaration to the program; it is passed on so that children inherit the
// game's PATH and session bus address.
extern char** environ;

namespace qm {

namespace {

int RunAndWait(const std::vector<std::string>& args) {
  // posix_spawnp takes writable char pointers, so `argv` points into this copy, which has to
  // outlive the call. `args` must hold at least the program name.
  std::vector<std::string> copy = args;
  std::vector<char*> argv;
  for (std::string& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  // A signal can interrupt the wait; without the retry the child would be left unreaped and its
  // status unknown.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A child killed by a signal has no exit status and gives -1, like one that could not be
  // started.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "");
  std::string dir;
  while (std::getline(dirs, dir, ':'))
    if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) return true;
  return false;
}

}  // namespace

LocalNotifications::LocalNotifications() : run(RunAndWait) {}

LocalNotifications& LocalNotifications::Shared() {
  static LocalNotifications n;
  return n;
}

void LocalNotifications::Reset() {
  _channels.clear();
  // Puts back the real runner after a test replaced it; the schedule file is left as it is.
  run = RunAndWait;
}

std::string LocalNotifications::Path() const { return Application::dataPath() + "/notifications.json"; }

std::string LocalNotifications::UnitName(const std::string& kind) { return "quillmere-notify-" + kind; }

bool LocalNotifications::canDeliver() const {
  const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  return !Application::headless() && bus && *bus && OnPath("systemd-run") && OnPath("gdbus");
}

std::vector<LocalNotifications::Scheduled> LocalNotifications::Load() const {
  std::vector<Scheduled> out;
  std::ifstream in(Path());
  if (!in) return out;
  // With exceptions turned off, malformed text gives a discarded value, which fails the object
  // test below.
  nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
  // The object test has to come first, since indexing another kind of value by key throws. A
  // missing key is added as null and so is refused as well.
  if (!j.is_object() || !j["scheduled"].is_array()) {
    EngineLog::Warning("notifications: " + Path() + " is not a schedule; it is started afresh");
    return out;
  }
  for (const auto& e : j["scheduled"]) {
    if (!e.is_object()) continue;
    Scheduled s;
    s.kind = e.value("kind", "");
    s.channel = e.value("channel", "");
    s.title = e.value("title", "");
    s.text = e.value("text", "");
    s.fireAt = e.value("fireAt", "");
    // An entry without a kind could be neither replaced nor matched to a timer, so it is dropped.
    if (!s.kind.empty()) out.push_back(s);
  }
  return out;
}

void LocalNotifications::Save(const std::vector<Scheduled>& all) const {
  nlohmann::json j;
  j["channels"] = _channels;
  // Set explicitly so that an empty schedule is written as [] and not null, which Load would
  // refuse.
  j["scheduled"] = nlohmann::json::array();
  for (const Scheduled& s : all)
    j["scheduled"].push_back({{"kind", s.kind}, {"channel", s.channel}, {"title", s.title}, {"text", s.text},
                              {"fireAt", s.fireAt}});
  // Written beside and moved over: a crash leaves the old schedule whole.
  const std::string tmp = Path() + ".tmp";
  {
    std::ofstream out(tmp);
    out << j.dump(2);
    if (!out) {
      EngineLog::Warning("notifications: cannot write " + tmp);
      return;
    }
  }
  // Comes after the inner block, whose end closes the stream and flushes it before the move.
  std::rename(tmp.c_str(), Path().c_str());
}

bool LocalNotifications::RegisterChannel(const Channel& c) {
  if (std::find(_channels.begin(), _channels.end(), c.id) != _channels.end()) return false;
  _channels.push_back(c.id);
  EngineLog::Info("notifications: channel '" + c.id + "' (" + c.name + ") registered");
  return true;
}

void LocalNotifications::Schedule(const std::string& kind, const std::string& channel, const std::string& title,
                                  const std::string& text, const DateTime& t) {
  char when[32];
  // Zero-padded, so five past nine gives "09:05:00"; the same string serves as `fireAt` and as the
  // timer's calendar time.
  std::snprintf(when, sizeof when, "%04d-%02d-%02d %02d:%02d:%02d", t.year(), t.month(), t.day(), t.hour(), t.minute(),
                t.second());
  std::vector<Scheduled> all = Load();
  all.erase(std::remove_if(all.begin(), all.end(), [&](const Scheduled& s) { return s.kind == kind; }), all.end());
  all.push_back({kind, channel, title, text, when});
  Save(all);
  if (!canDeliver()) {
    EngineLog::Info(Str("notifications: no session bus here; '", title, "' is kept in the schedule for ", when));
    return;
  }
  // The old timer of that kind goes; a new one shows the notification at its time.
  const std::string unit = UnitName(kind);
  // The status is ignored because there may be no old timer. Stopping comes first, as systemd-run
  // refuses a unit name still in use.
  run({"systemctl", "--user", "stop", unit + ".timer"});
  // Title and text are arguments of their own, so no shell quoting applies. AccuracySec narrows
  // systemd's default leeway of a minute, and --collect unloads the unit even after a failure,
  // freeing its name. The final -1 leaves the display time to the notification service.
  const int rc = run({"systemd-run", "--user", "--collect", "--unit=" + unit, "--on-calendar=" + std::string(when),
                      "--timer-property=AccuracySec=1s", "gdbus", "call", "--session", "--dest",
                      "org.freedesktop.Notifications", "--object-path", "/org/freedesktop/Notifications", "--method",
                      "org.freedesktop.Notifications.Notify", "Quillmere", "0", "io.github.quillmere.Quillmere", title,
                      text, "[]", "{}", "-1"});
  if (rc != 0)
    EngineLog::Warning(Str("notifications: the timer for '", title, "' could not be set (status ", rc, "); it stays in the schedule"));
  else
    EngineLog::Info(Str("notifications: '", title, "' at ", when));
}

void LocalNotifications::CancelAll() {
  // Read before the file is removed, because it is the only record of which timers to stop.
  const std::vector<Scheduled> all = Load();
  if (canDeliver())
    for (const Scheduled& s : all) run({"systemctl", "--user", "stop", UnitName(s.kind) + ".timer"});
  std::remove(Path().c_str());
  if (!all.empty()) EngineLog::Info("notifications: every scheduled notification cancelled");
}

std::vector<LocalNotifications::Scheduled> LocalNotifications::scheduled() const { return Load(); }

}  // namespace qm
