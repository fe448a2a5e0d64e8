// The game's notifications over the local service, on a real data folder:
// the schedule written, replaced per kind and cancelled on erase; the
// channel registered once per run; the timers asked for when a session bus
// is there, and only logged without one.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "SharedStateSupport.h"
#include "game/services/Notifications.h"
#include "platform/core/Application.h"
#include "platform/core/EngineLog.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/services/AppControl.h"
#include "platform/services/LocalNotifications.h"

namespace qm {
namespace {

// Runs the Notifications component against the process-wide LocalNotifications service, whose
// command runner is swapped for a lambda that records each argument list, so no timer is started.
// A test first picks its session with WithABus or WithoutABus, then schedules and looks at both
// the service's own list and the recorded commands. The service, the preference store, the data
// path and PATH outlive a single test, so SetUp, TearDown and the destructor put them back between
// tests.
struct NotificationsFixture : ::testing::Test {
  test::TempFolder dir{"qm-notify"};
  Scene scene;
  Notifications* n = nullptr;
  std::vector<std::vector<std::string>> ran;
  const DateTime at = DateTime::FromLocal(2027, 3, 2, 9, 30, 5, 0, 0);

  void SetUp() override {
    Application::SetDataPath(dir.path());
    EngineLog::SetConsoleEnabled(false);
    EngineLog::ClearRecent();
    LocalNotifications::Shared().Reset();
    // The returned 0 tells the service that the command succeeded. The lambda holds this fixture's
    // pointer, so it must not be called once the test is over.
    LocalNotifications::Shared().run = [this](const std::vector<std::string>& argv) {
      ran.push_back(argv);
      return 0;
    };
    n = &scene.CreateObject("Notifications").AddComponent<Notifications>();
  }
  void TearDown() override {
    LocalNotifications::Shared().Reset();
    PreferenceStore::CloseShared();
    Application::SetHeadless(false);
    EngineLog::SetConsoleEnabled(true);
    Application::SetDataPath("");
  }
  // A session with a bus, systemd-run and gdbus (stand-ins that are never run).
  void WithABus() {
    const std::string bin = dir.path() + "/bin";
    std::filesystem::create_directory(bin);
    // Each tool gets an executable file in a folder put at the front of PATH, so a lookup by name
    // succeeds whether or not the machine has the real one.
    for (const char* tool : {"systemd-run", "gdbus"}) {
      const std::string p = bin + "/" + tool;
      std::ofstream(p) << "#!/bin/sh\nexit 0\n";
      chmod(p.c_str(), 0755);
    }
    // Kept for the destructor. It stays empty when WithABus was not called, and PATH is then left
    // alone.
    _oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (bin + ":" + _oldPath).c_str(), 1);
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nowhere", 1);
    Application::SetHeadless(false);
  }
  void WithoutABus() {
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
  }
  ~NotificationsFixture() override {
    if (!_oldPath.empty()) setenv("PATH", _oldPath.c_str(), 1);
  }
  std::string _oldPath;
};

TEST_F(NotificationsFixture, OneOfEachKindOnOneChannelRegisteredOnce) {
  WithoutABus();
  n->ScheduleDailyRewardNotification(at);
  n->ScheduleDailyRewardNotification(DateTime::FromLocal(2027, 3, 3, 8, 0, 0, 0, 0));  // replaces the first
  n->ScheduleDailyMissionNotification(at);
  const auto all = LocalNotifications::Shared().scheduled();
  ASSERT_EQ(all.size(), 2u);
  // Three calls leave two entries: the second chest call took the place of the first, so the chest
  // carries 3 March 08:00 and still comes before the missions.
  EXPECT_EQ(all[0].kind, "chest");
  EXPECT_EQ(all[0].fireAt, "2027-03-03 08:00:00");
  EXPECT_EQ(all[0].title, n->notificationTitle);
  EXPECT_EQ(all[0].channel, "chest_channel");
  EXPECT_EQ(all[1].kind, "missions");
  EXPECT_EQ(all[1].fireAt, "2027-03-02 09:30:05");
  EXPECT_EQ(LocalNotifications::Shared().channels(), std::vector<std::string>{"chest_channel"});
  EXPECT_FALSE(LocalNotifications::Shared().RegisterChannel({"chest_channel", "", "", 3})) << "once per run";
  EXPECT_TRUE(ran.empty()) << "no bus: nothing run";
  bool logged = false;
  for (const auto& l : EngineLog::Recent()) logged = logged || l.find("no session bus") != std::string::npos;
  EXPECT_TRUE(logged);
  // Erasing the save cancels them.
  AppControl::EraseAllPreferences();
  EXPECT_TRUE(LocalNotifications::Shared().scheduled().empty());
  EXPECT_FALSE(std::filesystem::exists(dir.path() + "/notifications.json"));
}

TEST_F(NotificationsFixture, WithABusATimerShowsItAndANewOneReplacesIt) {
  WithABus();
  ASSERT_TRUE(LocalNotifications::Shared().canDeliver());
  n->ScheduleDailyRewardNotification(at);
  // One schedule makes two commands, in this order: stop the timer of that kind, then start the
  // new one. The stop is sent even though nothing was scheduled before.
  ASSERT_EQ(ran.size(), 2u);
  EXPECT_EQ(ran[0], (std::vector<std::string>{"systemctl", "--user", "stop", "quillmere-notify-chest.timer"}));
  const auto& timer = ran[1];
  EXPECT_EQ(timer[0], "systemd-run");
  EXPECT_NE(std::find(timer.begin(), timer.end(), "--on-calendar=2027-03-02 09:30:05"), timer.end());
  EXPECT_NE(std::find(timer.begin(), timer.end(), "org.freedesktop.Notifications.Notify"), timer.end());
  EXPECT_NE(std::find(timer.begin(), timer.end(), n->notificationTitle), timer.end()) << "the title is one argument";
  ran.clear();
  AppControl::EraseAllPreferences();
  // Only the chest was scheduled, so erasing stops one timer.
  ASSERT_EQ(ran.size(), 1u);
  EXPECT_EQ(ran[0].back(), "quillmere-notify-chest.timer");
}

}  // namespace
}  // namespace qm
