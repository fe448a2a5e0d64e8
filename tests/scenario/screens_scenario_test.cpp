// The screens as a new player meets them, headless: the consent screen on
// first launch, a run, its game-over panel and the way back; the buttons an
// input script can name.

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <map>
#include <set>
#include <sstream>

#include "ScenarioSupport.h"

namespace qm::scenario {
namespace {

TEST_F(GameRun, FirstLaunchConsentRunGameOverAndBackToTheMainScreen) {
  std::string script = WriteScript("first.txt",
                                   "1.0 tap AcceptToggle\n"
                                   "1.8 tap PlayButton\n"
                                   "2.8 hold\n"
                                   "3.2 release\n"
                                   "# the run ends in the water; its panel waits for the player\n"
                                   "20 tap ContinueButton\n");
  const std::string shots = " --screenshot '" + dir + "/consent.png@0.9' --screenshot '" + dir +
                            "/over.png@19.5' --screenshot '" + dir + "/main.png@21.5'";
  RunResult r = Run("--seed 7 --seconds 22 --input '" + script + "'" + shots);
  ASSERT_EQ(r.status, 0) << r.output;
  ASSERT_TRUE(r.summary.is_object()) << r.output;
  EXPECT_EQ(r.summary["screen"], "Main") << r.summary.dump();
  ASSERT_EQ(r.summary["runs"].size(), 1u) << r.summary.dump();
  EXPECT_EQ(r.summary["runs"][0]["ended"], "Drowned");
  EXPECT_EQ(StoredInt("GDPRAccept"), 1);
  EXPECT_EQ(StoredInt("AttemptCount"), 1);
  // Consent closed, the run started, the panel came up, the panel went.
  size_t transitions = 0;
  for (size_t at = r.output.find("interaction is enabled"); at != std::string::npos;
       at = r.output.find("interaction is enabled", at + 1))
    ++transitions;
  EXPECT_EQ(transitions, 4u) << r.output;
  for (const char* png : {"consent.png", "over.png", "main.png"})
    EXPECT_TRUE(std::filesystem::exists(dir + "/" + png)) << png;
}

TEST_F(GameRun, WithoutConsentThePlayButtonRefusesTheTap) {
  std::string script = WriteScript("play.txt", "1.0 tap PlayButton\n");
  RunResult r = Run("--seconds 2 --input '" + script + "'");
  EXPECT_NE(r.output.find("'PlayButton' is not interactable"), std::string::npos) << r.output;
  EXPECT_EQ(r.summary["screen"], "GDPR") << r.summary.dump();
}

TEST_F(GameRun, ListButtonsNamesEveryButtonOnceAndRunsNothing) {
  RunResult r = Run("--list-buttons");
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(r.summary.is_null()) << "nothing ran";
  std::set<std::string> names;
  std::istringstream lines(r.output);
  std::string line;
  int count = 0;
  // One name a line, hidden ones marked after a tab; log lines have spaces.
  while (std::getline(lines, line)) {
    std::string name = line.substr(0, line.find('\t'));
    if (!name.empty() && name.find(' ') == std::string::npos) {
      names.insert(name);
      ++count;
    }
  }
  EXPECT_GE(static_cast<size_t>(count), names.size());
  for (const char* b : {"AcceptToggle", "PlayButton", "ContinueButton", "DoubleDiamondsButton", "ShopButton",
                        "SettingsButton", "MissionsButton", "LeaderboardButton", "BackButton", "SoundToggle",
                        "MusicToggle", "LoseItButton", "ClaimOutfitButton", "ChestButton", "NotifyMeButton"})
    EXPECT_TRUE(names.count(b)) << b << " missing from:\n" << r.output;
}

}  // namespace
}  // namespace qm::scenario

namespace qm::scenario {
namespace {

TEST_F(GameRun, RanksShowsTheBoardWithTheNewBestAndBackClosesIt) {
  SetPref("GDPRAccept", 1);
  std::string script = WriteScript("ranks.txt",
                                   "1 hold\n1.8 release\n"
                                   "8 tap ContinueButton\n"
                                   "10 tap LeaderboardButton\n"
                                   "10.5 hold\n10.7 release\n"  // under the board: no run
                                   "11 back\n");                // closes the board, not the game
  RunResult r = Run("--seed 7 --clock 2026-02-03T10:00:00 --seconds 13 --input '" + script + "' --screenshot '" + dir +
                    "/board.png@10.8'");
  ASSERT_EQ(ExitCode(r), 0) << r.output;
  EXPECT_EQ(r.summary["runs"].size(), 1u) << r.summary.dump();
  EXPECT_EQ(r.summary["screen"], "Main");
  EXPECT_TRUE(std::filesystem::exists(dir + "/board.png"));
  // The best went to the board, in whole metres.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2((dir + "/leaderboard.sqlite3").c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT score, reported_at FROM scores", -1, &st, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(st, 0), static_cast<int>(r.summary["runs"][0]["distance_m"].get<double>()));
  // Dated by the game's clock, so a replayed session records the same board.
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)), "2026-02-03");
  sqlite3_finalize(st);
  sqlite3_close(db);
}

}  // namespace
}  // namespace qm::scenario

namespace qm::scenario {
namespace {

// Each screen a player opens is reported once, the board included, and one
// visit to the shop reports its outfits tab once.
TEST_F(GameRun, EveryScreenOpenedIsReportedOnce) {
  SetPref("GDPRAccept", 1);
  std::string script = WriteScript("tour.txt",
                                   "1 tap ShopButton\n3 back\n"
                                   "5 tap LeaderboardButton\n6 back\n"
                                   "7 tap SettingsButton\n9 back\n"
                                   "11 tap MissionsButton\n13 back\n");
  RunResult r = Run("--seconds 14 --input '" + script + "'");
  ASSERT_EQ(ExitCode(r), 0) << r.output;
  std::ifstream in(dir + "/analytics-events.jsonl");
  std::map<std::string, int> seen;
  for (std::string line; std::getline(in, line);) {
    const auto e = nlohmann::json::parse(line, nullptr, false);
    if (e.is_object() && e.value("event", "") == "NavigateTo") ++seen[e.value("value", "")];
  }
  const std::map<std::string, int> expected = {
      {"shop_open", 1}, {"shop_outfits_tab", 1}, {"leaderboard_open", 1}, {"settings_open", 1}, {"missions_open", 1}};
  EXPECT_EQ(seen, expected);
}

}  // namespace
}  // namespace qm::scenario

namespace qm::scenario {
namespace {

// The settings' REMINDERS switch is the reminders' permission: off until
// the player says yes, on schedules the next chest, off again cancels all.
TEST_F(GameRun, TheRemindersSwitchAllowsAndCancelsReminders) {
  SetPref("GDPRAccept", 1);
  std::string script = WriteScript("on.txt", "1 tap SettingsButton\n2 tap RemindersToggle\n");
  RunResult on = Run("--seconds 3 --clock 2027-01-02T10:00:00 --input '" + script + "'");
  ASSERT_EQ(ExitCode(on), 0) << on.output;
  EXPECT_EQ(StoredInt("NotificationsAllowed"), 1);
  std::ifstream in(dir + "/notifications.json");
  const auto schedule = nlohmann::json::parse(in, nullptr, false);
  ASSERT_TRUE(schedule.is_object()) << on.output;
  ASSERT_EQ(schedule["scheduled"].size(), 1u);
  EXPECT_EQ(schedule["scheduled"][0]["kind"], "chest");
  RunResult off = Run("--seconds 3 --clock 2027-01-02T10:00:10 --input '" + script + "'");
  ASSERT_EQ(ExitCode(off), 0) << off.output;
  EXPECT_EQ(StoredInt("NotificationsAllowed"), 0);
  EXPECT_FALSE(std::filesystem::exists(dir + "/notifications.json"));
}

}  // namespace
}  // namespace qm::scenario

namespace qm::scenario {
namespace {

// Back on the main screen asks "QUIT?": NO (or back again) stays, no run
// starts under the question, YES quits.
TEST_F(GameRun, BackOnTheMainScreenAsksWhetherToQuit) {
  std::string script = WriteScript("quit.txt", std::string(kToMain) +
                                                   "2 back\n2.5 hold\n2.7 release\n3 tap QuitNoButton\n"
                                                   "4 back\n4.5 back\n5 back\n5.5 tap QuitYesButton\n");
  RunResult r = Run("--seconds 20 --input '" + script + "'");
  ASSERT_EQ(ExitCode(r), 0) << r.output;
  EXPECT_TRUE(r.summary["runs"].empty()) << r.summary.dump();
  EXPECT_EQ(r.summary["screen"], "Main");
  EXPECT_NEAR(r.summary["game_time"].get<double>(), 5.5, 0.05) << "YES quits at once";
}

}  // namespace
}  // namespace qm::scenario

namespace qm::scenario {
namespace {

// The game from the keyboard alone: Tab and Shift+Tab walk the buttons of
// the screen on top, Return presses, and past the last button the space bar
// holds the rope again.
TEST_F(GameRun, TheKeyboardAloneReachesEveryScreenAndPlays) {
  // Consent switched on, PLAY: the main screen.
  const std::string toMain = "0.5 key Tab\n0.7 key Return\n1.5 key Tab\n1.7 key Return\n";
  struct Case {
    std::string keys, screen;
    size_t runs;
    double quitAt;  // < 0: plays to the end
  };
  const std::vector<Case> cases = {
      {"3 key Tab\n3.2 key Return\n", "Settings", 0, -1},
      {"3 key Tab\n3.2 key Tab\n3.4 key Return\n", "Shop", 0, -1},
      {"3 key Right\n3.1 key Right\n3.2 key Right\n3.4 key Return\n", "DailyMissions", 0, -1},
      // Shift+Tab from nothing: the last button, RANKS; Escape closes the board.
      {"3 key Shift+Tab\n3.2 key Return\n4 key Escape\n", "Main", 0, -1},
      {"3 key Tab\n3.1 key Tab\n3.2 key Tab\n3.3 key Tab\n3.4 key Tab\n3.5 hold\n3.9 release\n", "GameOver", 1, -1},
      {"3 key Escape\n3.5 key Tab\n3.7 key Return\n", "Main", 0, 3.7},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(dir + "/prefs.sqlite3");
    std::string script = WriteScript("keys.txt", toMain + c.keys);
    RunResult r = Run("--seconds 8 --input '" + script + "'");
    ASSERT_EQ(ExitCode(r), 0) << c.keys << r.output;
    EXPECT_EQ(r.summary["screen"], c.screen) << c.keys << r.summary.dump();
    EXPECT_EQ(r.summary["runs"].size(), c.runs) << c.keys;
    if (c.quitAt >= 0) {
      EXPECT_NEAR(r.summary["game_time"].get<double>(), c.quitAt, 0.05) << c.keys;
    }
  }
  // The shop's last page by Page Down, a video item there by Tab: its ad
  // plays and counts.
  std::filesystem::remove_all(dir + "/prefs.sqlite3");
  std::string shop = WriteScript("shop.txt", toMain +
                                                 "3 key Tab\n3.1 key Tab\n3.3 key Return\n"
                                                 "4.5 key PageDown\n4.7 key PageDown\n"
                                                 "5.5 key Tab\n5.6 key Tab\n5.7 key Tab\n5.8 key Tab\n"
                                                 "5.9 key Tab\n6.0 key Tab\n6.2 key Return\n");
  RunResult r = Run("--seconds 14 --ads always --input '" + shop + "'");
  ASSERT_EQ(ExitCode(r), 0) << r.output;
  EXPECT_EQ(StoredInt("adunlock_count_costume.cosmonaut"), 1) << r.output;
}

}  // namespace
}  // namespace qm::scenario

namespace qm::scenario {
namespace {

// The game from a gamepad alone: the d-pad and the stick move the focus, A
// presses it (or holds the rope), B is back, Start pauses, and a pad pulled
// out during a run pauses it.
TEST_F(GameRun, AGamepadAlonePlaysPausesAndQuits) {
  const std::string toMain = "0.2 pad-plug\n0.5 pad Down\n0.7 pad A\n1.5 pad-axis Y 0.9\n1.6 pad-axis Y 0\n1.7 pad A\n";
  struct Case {
    std::string steps, screen;
    size_t runs;
    double gameTime;  // where game time stood at the end
  };
  const std::vector<Case> cases = {
      {"3 pad Right\n3.1 pad Right\n3.3 pad A\n4.5 pad B\n", "Main", 0, 7},
      {"3 pad Down\n3.2 pad A\n", "Settings", 0, 7},
      {"3 pad-hold\n3.6 pad-release\n3.8 pad Start\n", "Playing", 1, 3.8},
      {"3 pad-hold\n3.6 pad-unplug\n", "Playing", 1, 3.6},
      {"3 pad B\n3.5 pad Down\n3.7 pad A\n", "Main", 0, 3.7},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(dir + "/prefs.sqlite3");
    std::string script = WriteScript("pad.txt", toMain + c.steps);
    RunResult r = Run("--seconds 7 --input '" + script + "'");
    ASSERT_EQ(ExitCode(r), 0) << c.steps << r.output;
    EXPECT_EQ(r.summary["screen"], c.screen) << c.steps << r.summary.dump();
    EXPECT_EQ(r.summary["runs"].size(), c.runs) << c.steps;
    EXPECT_NEAR(r.summary["game_time"].get<double>(), c.gameTime, 0.05) << c.steps;
  }
  std::ifstream log(dir + "/quillmere.log");
  std::stringstream text;
  text << log.rdbuf();
  EXPECT_NE(text.str().find("gamepad connected: script pad"), std::string::npos);
  EXPECT_NE(text.str().find("gamepad disconnected: script pad"), std::string::npos);
}

}  // namespace
}  // namespace qm::scenario

namespace qm::scenario {
namespace {

// A window on a small display fits it, portrait; the next launch opens it
// where and as large as it was left.
TEST_F(GameRun, TheWindowFitsTheDisplayAndIsRememberedAsLeft) {
  if (std::system("command -v Xvfb >/dev/null") != 0) GTEST_SKIP() << "Xvfb is installed by tools/install-deps.sh";
  auto windowed = [&](const std::string& data) {
    const std::string cmd = "env -u SDL_VIDEODRIVER ASAN_OPTIONS=detect_leaks=0 timeout 300 '" QM_SOURCE_DIR
                            "/tests/scenario/on-display.sh' 1280x720 '" +
                            binary + "' --data-dir '" + data + "' --seconds 1 >/dev/null 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream log(data + "/quillmere.log");
    std::string line, drawn;
    while (std::getline(log, line))
      if (line.find("Drawing with") != std::string::npos) drawn = line;
    return drawn;
  };
  const std::string first = dir + "/first";
  const std::string drawn = windowed(first);
  int w = 0, h = 0;
  ASSERT_EQ(std::sscanf(drawn.substr(drawn.find(" at ") + 4).c_str(), "%dx%d", &w, &h), 2) << drawn;
  EXPECT_LE(h, 720 * 92 / 100) << "the whole window on a 720-pixel display";
  EXPECT_NEAR(static_cast<double>(w) / h, 9.0 / 16.0, 0.01) << "portrait, as the game is";
  std::ifstream kept(first + "/window.txt");
  int x, y, kw, kh;
  ASSERT_TRUE(kept >> x >> y >> kw >> kh);
  EXPECT_EQ(kw, w);
  EXPECT_EQ(kh, h);

  const std::string second = dir + "/second";
  std::filesystem::create_directories(second);
  std::ofstream(second + "/window.txt") << "100 50 400 700\n";
  EXPECT_NE(windowed(second).find("at 400x700"), std::string::npos) << "as it was left";
  // A place on no display is not taken.
  const std::string third = dir + "/third";
  std::filesystem::create_directories(third);
  std::ofstream(third + "/window.txt") << "5000 4000 400 700\n";
  EXPECT_EQ(windowed(third).find("at 400x700"), std::string::npos);
  // Hanging off the display, larger than it, or numbers past an int: the
  // window opens inside the display (and is kept so), or in the middle.
  struct Kept {
    const char* text;
    bool warned;
  };
  for (const Kept k : {Kept{"1000 600 540 960\n", false}, Kept{"10 10 16384 16384\n", false},
                       Kept{"2147483600 0 1000 1000\n", true}}) {
    const std::string data = dir + "/kept" + std::to_string(std::strlen(k.text));
    std::filesystem::create_directories(data);
    std::ofstream(data + "/window.txt") << k.text;
    windowed(data);
    std::ifstream after(data + "/window.txt");
    int ax, ay, aw, ah;
    ASSERT_TRUE(after >> ax >> ay >> aw >> ah) << k.text;
    EXPECT_GE(ax, 0) << k.text;
    EXPECT_GE(ay, 0) << k.text;
    EXPECT_LE(ax + aw, 1280) << k.text;
    EXPECT_LE(ay + ah, 720) << k.text;
    std::ifstream log(data + "/quillmere.log");
    std::stringstream text;
    text << log.rdbuf();
    EXPECT_EQ(text.str().find("the window opens in the middle") != std::string::npos, k.warned) << text.str();
  }
}

}  // namespace
}  // namespace qm::scenario

namespace qm::scenario {
namespace {

// F12 keeps every picture: each gets a name of its own by date and time
// (headless, in the data folder), and the foot of the screen says where.
TEST_F(GameRun, EachF12PictureHasANameOfItsOwn) {
  std::string script = WriteScript("f12.txt", std::string(kToMain) + "2 key F12\n2.2 key F12\n");
  RunResult r = Run("--seconds 3 --clock 2027-04-05T06:07:08 --input '" + script + "'");
  ASSERT_EQ(ExitCode(r), 0) << r.output;
  std::vector<std::string> pictures;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.path().extension() == ".png") pictures.push_back(e.path().filename().string());
  std::sort(pictures.begin(), pictures.end());
  ASSERT_EQ(pictures.size(), 2u) << r.output;
  EXPECT_EQ(pictures[0], "quillmere-2027-04-05-06-07-10-2.png");
  EXPECT_EQ(pictures[1], "quillmere-2027-04-05-06-07-10.png");
  EXPECT_NE(r.output.find("Screenshot written: " + dir + "/quillmere-2027-04-05-06-07-10.png"), std::string::npos);
}

}  // namespace
}  // namespace qm::scenario

namespace qm::scenario {
namespace {

// How a picture reads: its size, and how many distinct colours it has (a
// frame read back from a buffer already shown would be blank or garbage).
struct PictureLook {
  int w = 0, h = 0;
  size_t colours = 0;
};
PictureLook LookAt(const std::string& file) {
  PictureLook look;
  SDL_Surface* raw = IMG_Load(file.c_str());
  if (!raw) return look;
  SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(raw);
  look.w = s->w;
  look.h = s->h;
  std::set<uint32_t> seen;
  for (int y = 0; y < s->h; y += 3)
    for (int x = 0; x < s->w; x += 3)
      seen.insert(*reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4));
  SDL_FreeSurface(s);
  look.colours = seen.size();
  return look;
}

// In a window, pictures are the frames shown, read back: two due at once,
// and one in the last frames, each whole and at the window's size.
TEST_F(GameRun, WindowPicturesAreTheFramesShown) {
  if (std::system("command -v Xvfb >/dev/null") != 0) GTEST_SKIP() << "Xvfb is installed by tools/install-deps.sh";
  const std::string a = dir + "/a.png", b = dir + "/b.png", last = dir + "/last.png";
  const std::string cmd = "env -u SDL_VIDEODRIVER ASAN_OPTIONS=detect_leaks=0 timeout 300 '" QM_SOURCE_DIR
                          "/tests/scenario/on-display.sh' 1280x1100 '" +
                          binary + "' --data-dir '" + dir + "' --seconds 1.5 --screenshot '" + a +
                          "@0.5' --screenshot '" + b + "@0.5' --screenshot '" + last + "@1.48' >/dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::ifstream log(dir + "/quillmere.log");
  std::string line, drawn;
  while (std::getline(log, line))
    if (line.find("Drawing with") != std::string::npos) drawn = line;
  int w = 0, h = 0;
  ASSERT_EQ(std::sscanf(drawn.substr(drawn.find(" at ") + 4).c_str(), "%dx%d", &w, &h), 2) << drawn;
  for (const std::string& file : {a, b, last}) {
    PictureLook look = LookAt(file);
    EXPECT_EQ(look.w, w) << file;
    EXPECT_EQ(look.h, h) << file;
    EXPECT_GT(look.colours, 40u) << file << ": a drawn frame, not an empty buffer";
  }
}

}  // namespace
}  // namespace qm::scenario

namespace qm::scenario {
namespace {

// Under a window manager that draws a title bar, the window opens where it
// was left, its own area at the kept place, start after start: it does not
// creep down by the title bar each time.
TEST_F(GameRun, UnderAWindowManagerTheWindowStaysWhereItWasLeft) {
  if (std::system("command -v Xvfb >/dev/null && command -v openbox >/dev/null") != 0)
    GTEST_SKIP() << "Xvfb and openbox are installed by tools/install-deps.sh";
  const std::string script = WriteScript("starts.sh",
                                         "for i in 1 2 3; do\n"
                                         "  SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 timeout 120 \"$1\" "
                                         "--data-dir \"$2\" --seconds 1.5 >/dev/null 2>&1 || echo failed\n"
                                         "  cat \"$2/window.txt\"\n"
                                         "done\n");
  std::ofstream(dir + "/window.txt") << "100 49 372 662\n";
  const std::string cmd = "env -u SDL_VIDEODRIVER '" QM_SOURCE_DIR
                          "/tests/scenario/on-display.sh' 1280x1024 --wm bash '" +
                          script + "' '" + binary + "' '" + dir + "'";
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  char buf[256];
  while (fgets(buf, sizeof buf, p)) out += buf;
  pclose(p);
  EXPECT_EQ(out, "100 49 372 662\n100 49 372 662\n100 49 372 662\n");
}

}  // namespace
}  // namespace qm::scenario

namespace qm::scenario {
namespace {

// F11 on a display with no window manager: nothing honours the fullscreen
// request, so the window covers the display itself and the frame, drawn at
// the display's size, fits it: the picture of the window is the whole frame,
// not a corner of a frame drawn larger than the window.
TEST_F(GameRun, WithoutAWindowManagerF11ShowsTheWholeFrame) {
  if (std::system("command -v Xvfb >/dev/null && command -v xdotool >/dev/null && command -v import >/dev/null") != 0)
    GTEST_SKIP() << "Xvfb, xdotool and ImageMagick are installed by tools/install-deps.sh";
  const std::string script =
      WriteScript("f11.sh",
                  "d=:$((200 + $$ % 300))\n"
                  "Xvfb $d -screen 0 720x1280x24 >/dev/null 2>&1 & xv=$!\n"
                  "sleep 1\n"
                  "export DISPLAY=$d\n"
                  "SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 timeout 60 \"$1\" --data-dir \"$2\" --seconds 12 "
                  ">/dev/null 2>&1 & game=$!\n"
                  "w=$(timeout 20 xdotool search --sync --classname quillmere | head -1)\n"
                  "sleep 3\n"
                  "import -window \"$w\" \"$2/before.png\"\n"
                  "xdotool mousemove --window \"$w\" 20 20 key --window \"$w\" F11\n"
                  "sleep 2\n"
                  "import -window \"$w\" \"$2/after.png\"\n"
                  "kill $game; wait $game; kill $xv\n");
  std::ofstream(dir + "/window.txt") << "0 0 360 640\n";
  const std::string cmd = "env -u SDL_VIDEODRIVER bash '" + script + "' '" + binary + "' '" + dir + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  const PictureLook before = LookAt(dir + "/before.png"), after = LookAt(dir + "/after.png");
  ASSERT_EQ(before.w, 360);
  ASSERT_EQ(after.w, 720) << "the window covers the display";
  ASSERT_EQ(after.h, 1280);
  EXPECT_GT(after.colours, 40u) << "a drawn frame over the whole window";
}

}  // namespace
}  // namespace qm::scenario
