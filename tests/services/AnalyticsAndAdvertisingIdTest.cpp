// The local analytics client and the advertising-id request.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "SharedStateSupport.h"
#include "platform/core/Application.h"
#include "platform/core/EngineLog.h"
#include "platform/core/Scene.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/services/AdvertisingId.h"
#include "platform/services/AnalyticsClient.h"
#include "platform/services/Services.h"

namespace qm {
namespace {

// Checks the analytics client, the preference store and the advertising id through both their
// answers and the files they leave behind. Each test gets its own temporary data folder, and the
// application's data path points there before the services are built, so everything written lands
// where the test can read it back. FileLines turns the events file into JSON values for comparison
// with what was sent. The data path and the log are shared by the whole process, so TearDown
// resets the path and turns console output back on.
class ServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = _folder.path();
    Application::SetDataPath(dir);
    services = std::make_unique<Services>();
    EngineLog::SetConsoleEnabled(false);
    // Recent log lines outlive a test, and one test below counts them, so each test starts with
    // none.
    EngineLog::ClearRecent();
  }
  void TearDown() override {
    // The services go while the data path still names their folder; the folder member itself lives
    // until the fixture is destroyed, after TearDown.
    services.reset();
    Application::SetDataPath("");
    EngineLog::SetConsoleEnabled(true);
  }
  test::TempFolder _folder{"qm-services"};
  std::vector<nlohmann::json> FileLines() const {
    std::vector<nlohmann::json> out;
    // A file that does not exist yet gives no lines, so an empty result also covers "nothing was
    // ever written". A line that is not valid JSON makes parse throw, which fails the test.
    std::ifstream f(AnalyticsClient::EventsPath());
    std::string line;
    while (std::getline(f, line)) out.push_back(nlohmann::json::parse(line));
    return out;
  }
  std::string dir;
  std::unique_ptr<Services> services;
};

TEST_F(ServicesTest, EventsAreWrittenOnlyWhileOptedInAndConnected) {
  AnalyticsClient& a = services->analytics("key-123-secret");
  a.OptIn();
  a.SendEvent("Early");  // waits for the connection
  EXPECT_TRUE(FileLines().empty());
  a.Connect();
  a.SendEvent("Distance", "1234");
  a.OptOut();
  // Still connected but opted out, so this event must leave no line: three of the four sent reach
  // the file.
  a.SendEvent("Dropped");
  a.OptIn();
  a.SendEvent("Claim2XDiamonds");
  auto lines = FileLines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0]["event"], "Early");
  EXPECT_EQ(lines[1]["event"], "Distance");
  EXPECT_EQ(lines[1]["value"], "1234");
  EXPECT_EQ(lines[2]["event"], "Claim2XDiamonds");
  EXPECT_FALSE(lines[2].contains("value"));
  EXPECT_LT(lines[0]["seq"].get<int>(), lines[2]["seq"].get<int>());
  EXPECT_EQ(&services->analytics("key-123-secret"), &a) << "one client per set of services";
}

// A long session sends events every run: memory keeps only the newest,
// the file keeps them all.
TEST_F(ServicesTest, AlongSessionKeepsOnlyTheNewestEventsInMemory) {
  AnalyticsClient& a = services->analytics("k");
  a.OptIn();
  a.Connect();
  // Three times the limit plus 7, so the count does not end on a multiple of the limit. With a
  // limit of 100 it would be 307 events, the last with value "306".
  const int sent = static_cast<int>(AnalyticsClient::kRecordedKept) * 3 + 7;
  for (int i = 0; i < sent; ++i) a.SendEvent("Distance", std::to_string(i));
  ASSERT_LE(a.recorded().size(), AnalyticsClient::kRecordedKept);
  ASSERT_FALSE(a.recorded().empty());
  EXPECT_EQ(a.recorded().back().value, std::to_string(sent - 1)) << "the newest is last";
  // The run is checked from whatever value is oldest, so the test does not fix how many events are
  // kept, only that they are consecutive.
  const int first = std::stoi(*a.recorded().front().value);
  for (size_t i = 0; i < a.recorded().size(); ++i)
    EXPECT_EQ(*a.recorded()[i].value, std::to_string(first + static_cast<int>(i))) << "in order, none missing";
  EXPECT_EQ(FileLines().size(), static_cast<size_t>(sent));
}

TEST_F(ServicesTest, OptingOutDropsWhatWaitedForTheConnection) {
  AnalyticsClient& a = services->analytics("k");
  a.OptIn();
  a.SendEvent("Gathered");
  a.OptOut();
  // Connecting while opted out, then opting in again, must not bring "Gathered" back.
  a.Connect();
  a.OptIn();
  a.SendEvent("After");
  auto lines = FileLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["event"], "After");
}

TEST_F(ServicesTest, WithoutAKeyNothingIsSentAndTheKeyIsNeverShown) {
  AnalyticsClient& a = services->analytics("");
  a.OptIn();
  a.Connect();
  // The second attempt is there for the count below: the missing key is reported once, not at each
  // Connect.
  a.Connect();
  a.SendEvent("Lost");
  EXPECT_FALSE(a.connected());
  EXPECT_TRUE(FileLines().empty());
  EXPECT_EQ(EngineLog::CountRecent("warning: analytics: no API key is set; events are not recorded") +
                EngineLog::CountRecent("analytics: no API key is set; events are not recorded"),
            1);

  AnalyticsClient& b = services->analytics("super-secret-key");
  b.OptIn();
  b.Connect();
  b.SendEvent("Seen");
  std::ifstream f(AnalyticsClient::EventsPath());
  std::string all((std::istreambuf_iterator<char>(f)), {});
  EXPECT_EQ(all.find("super-secret-key"), std::string::npos);
  for (auto& line : EngineLog::Recent()) EXPECT_EQ(line.find("super-secret-key"), std::string::npos) << line;
}

TEST_F(ServicesTest, TheGamesStoreLivesInTheDataFolderAndOutlivesAClose) {
  const std::string path = dir + "/" + PreferenceStore::kFileName;
  services->prefs().SetInt("a", 9);
  services->prefs().Save();
  EXPECT_EQ(services->prefs().path(), path);
  services->ClosePrefs();
  // The store was closed, so the 9 has to come back from the saved file.
  EXPECT_EQ(services->prefs().GetInt("a"), 9);
  EXPECT_TRUE(std::filesystem::exists(path));
  Services another;
  EXPECT_EQ(another.prefs().GetInt("a"), 9) << "the same file for a second set";
}

TEST_F(ServicesTest, TheKeyComesFromTheEnvironmentOrTheDataFile) {
  setenv("QM_ANALYTICS_API_KEY", "from-the-environment", 1);
  EXPECT_EQ(AnalyticsClient::ConfiguredApiKey(), "from-the-environment");
  unsetenv("QM_ANALYTICS_API_KEY");
  EXPECT_FALSE(AnalyticsClient::ConfiguredApiKey().empty());
}

TEST_F(ServicesTest, AdvertisingIdNeedsACallbackToAnswer) {
  Scene scene;
  EXPECT_FALSE(AdvertisingId::RequestAdvertisingIdentifierAsync(scene, nullptr));
  EXPECT_EQ(AdvertisingId::pendingCount(), 0u);
}

TEST_F(ServicesTest, AdvertisingIdAnswersAtTheEndOfAFrameAndIsKept) {
  std::string id;
  {
    Scene scene;
    ASSERT_TRUE(AdvertisingId::RequestAdvertisingIdentifierAsync(
        scene, [&](const std::string& v, bool, const std::string& err) {
          id = v;
          EXPECT_EQ(err, "");
        }));
    EXPECT_EQ(id, "") << "never inside the request";
    scene.Frame(1.0 / 30.0);
    // 32 hex digits and 4 hyphens make 36. The version digit opens the third group: 8 + 1 + 4 + 1
    // characters stand before it, hence index 14.
    ASSERT_EQ(id.size(), 36u);
    EXPECT_EQ(id[14], '4') << "a version-4 id";
  }
  std::ifstream f(dir + "/advertising-id.txt");
  std::string kept;
  std::getline(f, kept);
  EXPECT_EQ(kept, id);

  std::string err;
  EXPECT_EQ(AdvertisingId::LoadOrCreate(err), id);
  {
    // Opening for output empties the file, and the end of the block closes it, so the bad text is
    // on disk before the next load.
    std::ofstream bad(dir + "/advertising-id.txt");
    bad << "not an id\n";
  }
  const std::string fresh = AdvertisingId::LoadOrCreate(err);
  EXPECT_NE(fresh, id);
  EXPECT_EQ(fresh.size(), 36u);
}

}  // namespace
}  // namespace qm
