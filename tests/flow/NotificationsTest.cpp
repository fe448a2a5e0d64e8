// The game's notifications over the local service, on a real data folder:
// nothing before the player said yes, every reminder kept (a second never
// cancels the first), a damaged schedule moved aside, the past dropped and
// the rest armed again at start, and the timer's command delivering a
// Notify call on a real private session bus.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "SharedStateSupport.h"
#include "game/progress/SavedSettings.h"
#include "game/services/Notifications.h"
#include "platform/core/Application.h"
#include "platform/core/EngineLog.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/services/AppControl.h"
#include "platform/services/LocalNotifications.h"
#include "platform/services/Services.h"

namespace qm {
namespace {

// Looks for a part of a line among the log's recent ones. A line from an earlier step matches too,
// so a test that asks about one step calls EngineLog::ClearRecent before it.
bool Logged(const std::string& part) {
  for (const auto& l : EngineLog::Recent())
    if (l.find(part) != std::string::npos) return true;
  return false;
}

// A file that cannot be opened reads as empty text, so the waiting loops below may call this
// before the file has been written.
std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Wires the two components to one Services by hand. The scene runs no frames here, so Start
// happens only where a test calls it. Commands go to a recorder instead of the system: each
// argument list lands in ran, and the 0 returned says that it succeeded.
struct NotificationsFixture : ::testing::Test {
  // Declared first so that it is destroyed last: members go in reverse order, and the services and
  // the scene must not outlive their folder.
  test::TempFolder dir{"qm-notify"};
  Services services;
  Scene scene;
  Notifications* n = nullptr;
  SavedSettings* settings = nullptr;
  std::vector<std::vector<std::string>> ran;
  // Both times have a zero offset, so local time and UTC read the same. The reminder at 09:30:05
  // lies 21 h 30 min 5 s after now.
  const DateTime now = DateTime::FromLocal(2027, 3, 1, 12, 0, 0, 0, 0);
  const DateTime at = DateTime::FromLocal(2027, 3, 2, 9, 30, 5, 0, 0);

  void SetUp() override {
    // The path comes first, since the schedule is kept under it as notifications.json.
    Application::SetDataPath(dir.path());
    test::QuietLogAndSetClock(now, 0);
    // Reset puts the real runner back, so the recorder has to be set after it. The other way round
    // the tests would start real commands.
    services.notifications().Reset();
    services.notifications().run = [this](const std::vector<std::string>& argv) {
      ran.push_back(argv);
      return 0;
    };
    settings = &scene.CreateObject("SavedSettings").AddComponent<SavedSettings>();
    n = &scene.CreateObject("Notifications").AddComponent<Notifications>();
    settings->services = &services;
    n->settings = settings;
    n->local = &services.notifications();
    // Copied into strings at once, because a later setenv may invalidate the pointer getenv gave.
    _oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    _oldBus = bus ? bus : "";
    // Tells a variable that was unset from one that was empty, so that TearDown can put back
    // either.
    _hadBus = bus != nullptr;
  }
  void TearDown() override {
    services.notifications().Reset();
    services.ClosePrefs();
    Application::SetHeadless(false);
    test::RestoreLogAndClock();
    Application::SetDataPath("");
    setenv("PATH", _oldPath.c_str(), 1);
    if (_hadBus)
      setenv("DBUS_SESSION_BUS_ADDRESS", _oldBus.c_str(), 1);
    else
      unsetenv("DBUS_SESSION_BUS_ADDRESS");
  }
  // A folder of tools put first on PATH; each is a shell script.
  std::string Tools(const std::vector<std::pair<std::string, std::string>>& tools) {
    // PATH is built from the one saved in SetUp, not from the current one, so a second call does
    // not stack folders. A tool of the same name is written over, and those from earlier calls
    // stay.
    const std::string bin = dir.path() + "/bin";
    std::filesystem::create_directories(bin);
    for (const auto& [name, body] : tools) {
      const std::string p = bin + "/" + name;
      // The stream is a temporary and closes at the end of this statement, so the script is
      // complete before anything can run it.
      std::ofstream(p) << "#!/bin/sh\n" << body << "\n";
      chmod(p.c_str(), 0755);
    }
    setenv("PATH", (bin + ":" + _oldPath).c_str(), 1);
    return bin;
  }
  // A session with a bus, systemd-run and gdbus (stand-ins that are never run).
  void WithABus() {
    Tools({{"systemd-run", "exit 0"}, {"gdbus", "exit 0"}});
    // The address only has to be set: commands go to the recorder, so nothing connects to it.
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nowhere", 1);
    // A headless run counts as a delivery problem of its own, even with the bus and the tools in
    // place.
    Application::SetHeadless(false);
  }
  void WithoutABus() { unsetenv("DBUS_SESSION_BUS_ADDRESS"); }
  std::string SchedulePath() const { return dir.path() + "/notifications.json"; }

  std::string _oldPath, _oldBus;
  bool _hadBus = false;
};

// Goes through the three answers: none yet, no, and yes. The bus is there from the start, so an
// empty ran shows that permission held the reminder back, not a missing bus.
TEST_F(NotificationsFixture, NothingIsScheduledBeforeThePlayerSaidYes) {
  WithABus();
  n->ScheduleDailyRewardNotification(at);
  n->ScheduleDailyMissionNotification(at);
  EXPECT_TRUE(services.notifications().scheduled().empty());
  EXPECT_TRUE(ran.empty());
  settings->SetNotificationsAllowed(false);  // "NOT NOW"
  n->ScheduleDailyRewardNotification(at);
  EXPECT_TRUE(services.notifications().scheduled().empty());
  settings->SetNotificationsAllowed(true);
  n->ScheduleDailyRewardNotification(at);
  EXPECT_EQ(services.notifications().scheduled().size(), 1u);
}

// Four calls leave three reminders, because the same kind at the same time counts once. The list
// runs by fire time, not by call order: the missions reminder is made last, yet its 2 March comes
// before the second chest's 3 March.
TEST_F(NotificationsFixture, ASecondChestReminderKeepsTheFirstOnOneChannel) {
  WithoutABus();
  settings->SetNotificationsAllowed(true);
  const DateTime later = DateTime::FromLocal(2027, 3, 3, 8, 0, 0, 0, 0);
  n->ScheduleDailyRewardNotification(at);
  n->ScheduleDailyRewardNotification(later);
  n->ScheduleDailyRewardNotification(later);  // the same one again is one
  n->ScheduleDailyMissionNotification(at);
  const auto all = services.notifications().scheduled();
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].kind, "chest");
  EXPECT_EQ(all[0].fireAt, "2027-03-02 09:30:05");
  EXPECT_EQ(all[1].kind, "missions");
  EXPECT_EQ(all[2].kind, "chest");
  EXPECT_EQ(all[2].fireAt, "2027-03-03 08:00:00");
  EXPECT_EQ(all[2].title, n->notificationTitle);
  EXPECT_EQ(all[2].channel, "chest_channel");
  EXPECT_EQ(services.notifications().channels(), std::vector<std::string>{"chest_channel"});
  EXPECT_FALSE(services.notifications().RegisterChannel({"chest_channel", "", "", 3})) << "once per run";
  EXPECT_TRUE(ran.empty()) << "no bus: nothing run";
  EXPECT_TRUE(Logged("no session bus (DBUS_SESSION_BUS_ADDRESS is not set)"));
  struct stat st {};
  ASSERT_EQ(stat(SchedulePath().c_str(), &st), 0);
  // The mask drops the file type bits; 0600 is reading and writing for the owner and nothing for
  // group or others.
  EXPECT_EQ(st.st_mode & 0777, 0600u) << "the schedule is the player's alone";
  // Erasing the save cancels them.
  services.EraseAllPreferences();
  EXPECT_TRUE(services.notifications().scheduled().empty());
  EXPECT_FALSE(std::filesystem::exists(SchedulePath()));
}

// A unit's name is made of the kind and the UTC time, so reminders at different times never share
// a timer. At an offset of 3600 s, 09:30:05 local becomes T083005 in the name.
TEST_F(NotificationsFixture, WithABusEachReminderGetsATimerOfItsOwnInUtc) {
  WithABus();
  settings->SetNotificationsAllowed(true);
  n->ScheduleDailyRewardNotification(DateTime::FromLocal(2027, 3, 2, 9, 30, 5, 0, 3600));  // 08:30:05 UTC
  ASSERT_EQ(ran.size(), 2u);
  const std::string unit = "quillmere-notify-chest-20270302T083005";
  // The stop comes before the start because systemd-run refuses a unit name that is still loaded;
  // arming the same reminder again would fail without it.
  EXPECT_EQ(ran[0], (std::vector<std::string>{"systemctl", "--user", "stop", unit + ".timer"}));
  const auto& timer = ran[1];
  // Compares whole arguments, so a title split at its spaces would not be found.
  auto has = [&](const std::string& a) { return std::find(timer.begin(), timer.end(), a) != timer.end(); };
  EXPECT_EQ(timer[0], "systemd-run");
  EXPECT_TRUE(has("--unit=" + unit));
  EXPECT_TRUE(has("--on-calendar=2027-03-02 08:30:05 UTC"));
  EXPECT_TRUE(has("--setenv=DBUS_SESSION_BUS_ADDRESS=unix:path=/nowhere"));
  EXPECT_TRUE(has("'" + n->notificationTitle + "'")) << "the title is one quoted argument";
  // Emptied so that the counts and positions below belong to the next call alone.
  ran.clear();
  n->ScheduleDailyRewardNotification(DateTime::FromLocal(2027, 3, 3, 9, 0, 0, 0, 0));
  ASSERT_EQ(ran.size(), 2u);
  EXPECT_EQ(ran[0].back(), "quillmere-notify-chest-20270303T090000.timer") << "the first timer is left alone";
  ran.clear();
  services.EraseAllPreferences();
  ASSERT_EQ(ran.size(), 2u) << "both timers stopped";
}

// Takes away one more thing at each step and shows which problem is named first: with both tools
// gone it is systemd-run, and a headless run comes before either.
TEST_F(NotificationsFixture, WhatIsMissingIsNamed) {
  Application::SetHeadless(false);
  setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nowhere", 1);
  // A PATH of only our folder: one tool there, the other missing.
  const std::string bin = Tools({{"systemd-run", "exit 0"}});
  // Tools leaves the old PATH behind its folder, where the machine's own gdbus could be found, so
  // PATH is cut down to the one folder.
  setenv("PATH", bin.c_str(), 1);
  EXPECT_EQ(services.notifications().deliveryProblem(), "gdbus is not installed (package libglib2.0-bin)");
  std::filesystem::remove(bin + "/systemd-run");
  EXPECT_EQ(services.notifications().deliveryProblem(), "systemd-run is not installed (package systemd)");
  Application::SetHeadless(true);
  EXPECT_EQ(services.notifications().deliveryProblem(), "a headless run");
}

// The clock moves to noon on 3 March: the chest of 2 March is past, the missions of 5 March are
// still to come. Both were made without a bus, so ran is empty until Start arms what is left.
TEST_F(NotificationsFixture, AtStartThePastIsDroppedAndWhatIsToComeArmedAgain) {
  WithoutABus();
  settings->SetNotificationsAllowed(true);
  n->ScheduleDailyRewardNotification(at);
  n->ScheduleDailyMissionNotification(DateTime::FromLocal(2027, 3, 5, 9, 0, 0, 0, 0));
  // Two days later, in a session with a bus.
  Clock::Set(DateTime::FromLocal(2027, 3, 3, 12, 0, 0, 0, 0));
  WithABus();
  EngineLog::ClearRecent();
  n->Start();
  const auto left = services.notifications().scheduled();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].kind, "missions");
  // The stop and the start for one reminder; the dropped one runs no command.
  ASSERT_EQ(ran.size(), 2u);
  EXPECT_EQ(ran[1][0], "systemd-run");
  EXPECT_TRUE(Logged("1 reminder(s) still to come armed again, 1 past one(s) dropped"));
}

// The reminder is still ahead, on 2 March against a clock of 1 March, so only the withdrawn
// permission can empty the list. The check comes after Start and does not say what the refusal
// alone does.
TEST_F(NotificationsFixture, WithoutPermissionAnOldScheduleIsCancelledAtStart) {
  WithoutABus();
  settings->SetNotificationsAllowed(true);
  n->ScheduleDailyRewardNotification(at);
  settings->SetNotificationsAllowed(false);
  n->Start();
  EXPECT_TRUE(services.notifications().scheduled().empty());
}

// Schedules that are not what the game writes: each is moved aside with a
// warning, and the next reminder starts a fresh one.
TEST_F(NotificationsFixture, ADamagedScheduleIsMovedAsideAndTheGamePlaysOn) {
  WithoutABus();
  settings->SetNotificationsAllowed(true);
  // A schedule in good order; most cases spoil a single value of it, so that value alone must be
  // enough to have the file moved aside.
  const std::string good =
      R"({"channels": [], "scheduled": [{"kind": "chest", "channel": "c", "title": "t", "text": "x", "fireAt": "2027-03-02 09:30:05"}]})";
  // Works on a copy, so cases do not add up. The text to replace must occur in the good schedule,
  // or replace throws.
  auto with = [&](const std::string& from, const std::string& to) {
    std::string s = good;
    s.replace(s.find(from), from.size(), to);
    return s;
  };
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"not JSON", "{\"scheduled\": ["},
      {"a number for a text", with("\"title\": \"t\"", "\"title\": 5")},
      {"a null title", with("\"title\": \"t\"", "\"title\": null")},
      {"an object for the time", with("\"fireAt\": \"2027-03-02 09:30:05\"", "\"fireAt\": {}")},
      {"a time that is none", with("2027-03-02 09:30:05", "tomorrow")},
      {"a list that is not one", R"({"scheduled": 3})"},
      {"a folder", ""},
  };
  for (const auto& [what, text] : cases) {
    SCOPED_TRACE(what);
    // Clears the schedule and the copies moved aside by earlier cases; one of those left behind
    // would make the search below succeed for the wrong case. remove_all is needed because either
    // may be a folder.
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
      if (e.path().filename().string().find("notifications.json") == 0) std::filesystem::remove_all(e.path());
    if (what == "a folder")
      std::filesystem::create_directory(SchedulePath());
    else
      std::ofstream(SchedulePath()) << text;
    EngineLog::ClearRecent();
    // The file was changed behind the service's back, so this call has to read it from disk to
    // notice the damage.
    n->ScheduleDailyRewardNotification(at);
    EXPECT_TRUE(Logged("notifications: the schedule was damaged")) << what;
    bool aside = false;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
      const std::string name = e.path().filename().string();
      if (name.rfind("notifications.json.damaged-", 0) == 0) {
        aside = true;
        // A folder has no text to compare; the files must be moved with their content unchanged.
        if (what != "a folder") {
          EXPECT_EQ(ReadText(e.path().string()), text);
        }
      }
    }
    EXPECT_TRUE(aside);
    const auto all = services.notifications().scheduled();
    // Exactly one, with the game's own title: no entry is carried over from the damaged file, even
    // where only its time was wrong.
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].title, n->notificationTitle);
  }
}

// The command the timer runs, run for real against a private session bus:
// the Notify call arrives there with the title and text as the game gave
// them, even ones that begin with a dash or hold quotes.
TEST_F(NotificationsFixture, TheTimersCommandDeliversNotifyOnARealBus) {
  for (const char* tool : {"dbus-daemon", "dbus-monitor", "gdbus"}) {
    const std::string probe = std::string("command -v ") + tool + " >/dev/null";
    ASSERT_EQ(std::system(probe.c_str()), 0) << tool << " is installed by tools/install-deps.sh";
  }
  // The bus: dbus-daemon prints its address and pid.
  const std::string info = dir.path() + "/bus.txt";
  // With --fork the shell command returns while the bus goes on running. It is then no child of
  // the test, so its printed pid is the only handle for stopping it.
  const std::string start = "dbus-daemon --session --fork --print-address=1 --print-pid=1 > '" + info + "'";
  ASSERT_EQ(std::system(start.c_str()), 0);
  std::ifstream in(info);
  std::string address;
  int busPid = 0;
  in >> address >> busPid;
  ASSERT_FALSE(address.empty());
  ASSERT_GT(busPid, 0);
  // The monitor on it, into a file.
  const std::string seen = dir.path() + "/seen.txt";
  // The child becomes dbus-monitor with its output in the file. execlp returns only on failure,
  // and _exit then leaves without running the test program's exit handlers or flushing its copied
  // buffers.
  const pid_t monitor = fork();
  if (monitor == 0) {
    freopen(seen.c_str(), "w", stdout);
    execlp("dbus-monitor", "dbus-monitor", "--address", address.c_str(), "interface='org.freedesktop.Notifications'",
           static_cast<char*>(nullptr));
    _exit(127);
  }
  ASSERT_GT(monitor, 0);
  // The bus sends NameAcquired to a client once it is connected. A Notify sent before that would
  // be missed, so this waits up to 100 times 20 ms, or 2 s.
  for (int i = 0; i < 100 && ReadText(seen).find("NameAcquired") == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));

  // systemd-run stands in for the timer firing at once: it runs what
  // follows "--" with the environment the game gave it.
  Tools({{"systemd-run",
          "while [ \"$1\" != \"--\" ]; do case \"$1\" in --setenv=*) export \"${1#--setenv=}\";; esac; shift; done\n"
          "shift\nexec \"$@\""},
         {"systemctl", "exit 0"}});
  setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
  Application::SetHeadless(false);
  services.notifications().Reset();  // the real runner
  settings->SetNotificationsAllowed(true);
  // The apostrophe would end a single-quoted shell word, and the leading dash could pass for an
  // option or a number.
  n->notificationTitle = "-1 chest: it's \"ready\"";
  n->notificationBody = "Come back\\now.";
  n->ScheduleDailyRewardNotification(at);

  std::string got;
  // Notify's last argument is the int32 timeout, so once it shows, the strings before it have been
  // written too. Waiting for the member name could catch half a message.
  for (int i = 0; i < 100; ++i) {
    got = ReadText(seen);
    if (got.find("int32 -1") != std::string::npos) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // The monitor is a child and is reaped with waitpid; the bus is not, and only gets the signal.
  kill(monitor, SIGTERM);
  waitpid(monitor, nullptr, 0);
  kill(busPid, SIGTERM);
  EXPECT_NE(got.find("member=Notify"), std::string::npos) << got;
  // dbus-monitor prints strings as they are, unescaped.
  EXPECT_NE(got.find("string \"-1 chest: it's \"ready\"\"\n"), std::string::npos) << got;
  // The text holds one backslash followed by an n, which must not arrive as a line break.
  EXPECT_NE(got.find("string \"Come back\\now.\"\n"), std::string::npos) << got;
  EXPECT_NE(got.find("string \"quillmere\""), std::string::npos) << "the installed icon's name\n" << got;
  EXPECT_NE(got.find("string \"desktop-entry\""), std::string::npos) << got;
  EXPECT_NE(got.find("variant             string \"io.github.quillmere.quillmere\""), std::string::npos) << got;
}

}  // namespace
}  // namespace qm
