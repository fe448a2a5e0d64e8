/*
 * Gives each test a temporary data folder, a pinned clock and a small catalogue, and simulates app
 * starts on top of them. The preference file in that folder carries the settings from one Launch
 * to the next, while services, scene and component are rebuilt each time. Launch wires the
 * component's pointers and callbacks before it runs the starts, so the start-up read already finds
 * them. Tests then look at the result through the component, through the recorder lists, or
 * through OnDisk, which reads the file on a connection of its own.
 */
#pragma once
// A launch of the settings store on a real preference file in a temporary
// data folder, with a settable clock and a small catalogue.

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "SharedStateSupport.h"
#include "game/catalogue/ShopInventory.h"
#include "game/progress/SavedSettings.h"
#include "platform/core/Application.h"
#include "platform/core/Clock.h"
#include "platform/core/EngineLog.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/prefs/StartupProblems.h"
#include "platform/services/AnalyticsClient.h"
#include "platform/services/Services.h"

namespace qm {

inline Costume MakeCostume(std::string uid, bool initial,
                           Costume::UnlockOptions mode = Costume::UnlockOptions::FixedDiamondCost) {
  Costume c;
  c.Uid = uid;
  c.ItemName = "Name of " + uid;
  c.InitiallyUnlocked = initial;
  c.UnlockMode = mode;
  return c;
}

inline Backpack MakeBackpack(std::string uid, bool initial,
                             Backpack::UnlockOptions mode = Backpack::UnlockOptions::FixedDiamondCost) {
  Backpack b;
  b.Uid = uid;
  b.ItemName = "Name of " + uid;
  b.InitiallyUnlocked = initial;
  b.UnlockMode = mode;
  return b;
}

class SettingsTest : public ::testing::Test {
 protected:
  static constexpr int32_t kOffset = 3600;  // UTC+01:00

  // The data path is set before the services are made, since the preference file lives under it.
  // These first services let a test close or inspect the store before its first Launch, which
  // replaces them.
  void SetUp() override {
    dir = _folder.path();
    Application::SetDataPath(dir);
    services = std::make_unique<Services>();
    StartupProblems::Clear();
    // The 250 milliseconds are there so that a stored form that dropped fractions of a second
    // would fail the comparisons.
    launchTime = DateTime::FromLocal(2025, 3, 10, 14, 0, 0, 250, kOffset);
    test::QuietLogAndSetClock(launchTime, kOffset);

    // The first costume is not the default: the first initially unlocked one is.
    inv.costumes = {MakeCostume("c.plain", false), MakeCostume("c.first", true), MakeCostume("c.second", true),
                    MakeCostume("c.ad", false, Costume::UnlockOptions::UnlockWithAdViews),
                    MakeCostume("c.fixed", false)};
    inv.backpacks = {MakeBackpack("b.first", true), MakeBackpack("b.fixed", false),
                     MakeBackpack("b.ad", false, Backpack::UnlockOptions::UnlockWithAdViews)};
  }

  void TearDown() override {
    // The scene goes before the services because its component holds a raw pointer to them. Launch
    // keeps the same order.
    scene.reset();
    services.reset();
    StartupProblems::Clear();
    test::RestoreLogAndClock();
    Application::SetDataPath("");
  }

  // Starts the app: the services are made afresh (the store opened again)
  // and the settings read it.
  SavedSettings& Launch() {
    scene.reset();
    // The new Services object is built before the assignment destroys the old one, so for a moment
    // both exist.
    services = std::make_unique<Services>();
    scene = std::make_unique<Scene>();
    SceneObject& o = scene->CreateObject("Settings");
    settings = &o.AddComponent<SavedSettings>();
    // All wiring must happen between AddComponent and RunStarts, because the start reads the store
    // and the catalogue through these pointers.
    settings->services = services.get();
    settings->shopInventory = &inv;
    settings->tenjinApiKey = apiKey;
    settings->game.OnGdprChanged = [this] { ++gdprChanged; };
    settings->game.PlayMusic = [this] { music.push_back("play"); };
    settings->game.StopMusic = [this] { music.push_back("stop"); };
    settings->leaderboard.OnNewHighScore = [this](int s) { scores.push_back(s); };
    scene->RunStarts();
    return *settings;
  }

  void Frame(double seconds = 1.0 / 30.0) { scene->Frame(seconds); }

  PreferenceStore& store() { return services->prefs(); }

  // What another process would read from the file right now.
  std::optional<std::string> OnDisk(const std::string& key) const {
    sqlite3* db = nullptr;
    std::optional<std::string> out;
    // Opened read-only, so a missing file is not created by looking. A missing file, table or key
    // all come back as an empty optional.
    if (sqlite3_open_v2((dir + "/prefs.sqlite3").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
      sqlite3_stmt* st = nullptr;
      if (sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?1", -1, &st, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        // SQLite turns numbers into text here, so a stored int 345 reads as "345". The text
        // belongs to the statement and is copied before the finalize below frees it.
        if (sqlite3_step(st) == SQLITE_ROW) out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        sqlite3_finalize(st);
      }
    }
    // Called even when the open failed, since SQLite may hand out a handle then too; closing a
    // null one does nothing.
    sqlite3_close(db);
    return out;
  }

  // Returns a copy, so an earlier result does not grow with later events. Empty when no analytics
  // client has been made.
  std::vector<AnalyticsClient::Event> events() const {
    auto* a = services->analyticsIfMade();
    return a ? a->recorded() : std::vector<AnalyticsClient::Event>{};
  }

  // Declared first and so destroyed last, after the members that may have files open in it.
  test::TempFolder _folder{"qm-settings"};
  std::string dir;
  std::string apiKey = "k-test-0001";
  DateTime launchTime;
  ShopInventory inv;
  std::unique_ptr<Services> services;
  std::unique_ptr<Scene> scene;
  // Owned by the scene: null before the first Launch and dangling once the scene is reset.
  SavedSettings* settings = nullptr;
  int gdprChanged = 0;
  std::vector<std::string> music;
  std::vector<int> scores;
};

}  // namespace qm
