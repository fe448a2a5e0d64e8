// The command line and input scripts as a tester uses them: back in a script
// and in a recording, scripts refused before anything runs, pictures that
// cannot be taken, a fixed seed, and the button list without a display.

#include <fstream>
#include <sstream>

#include <filesystem>

#include "ScenarioSupport.h"

namespace qm::scenario {
namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream f(path);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

TEST_F(GameRun, BackInAScriptLeavesTheSettingsAndIsRecordedAsBack) {
  std::string script = WriteScript("back.txt", std::string(kToMain) +
                                                   "2.0 tap SettingsButton\n"
                                                   "3.0 back\n");
  const std::string rec = dir + "/rec.txt";
  RunResult r = Run("--seed 3 --seconds 4 --input '" + script + "' --record '" + rec + "'");
  ASSERT_EQ(ExitCode(r), 0) << r.output;
  EXPECT_EQ(r.summary["screen"], "Main") << r.summary.dump();
  const std::string recorded = ReadAll(rec);
  EXPECT_NE(recorded.find("3.000 back"), std::string::npos) << recorded;

  // The recording plays back to the same place.
  std::filesystem::remove_all(dir + "/prefs.sqlite3");
  RunResult replay = Run("--seed 3 --seconds 4 --input '" + rec + "'");
  ASSERT_EQ(ExitCode(replay), 0) << replay.output;
  EXPECT_EQ(replay.summary["screen"], "Main") << replay.summary.dump();
}

// A bot's game, recorded, plays back the same from the script alone: every
// press at its own step, through a death, the game-over screen and the next run.
TEST_F(GameRun, ARecordedBotGamePlaysBackTheSame) {
  const std::string rec = dir + "/bot.txt";
  const std::string args = "--seed 4 --clock 2026-03-02T10:00:00 --frames 4200 ";
  RunResult bot = RunIn(dir + "/bot", args + "--autoplay --record '" + rec + "'", "mkdir -p '" + dir + "/bot' && ");
  ASSERT_EQ(ExitCode(bot), 0) << bot.output;
  RunResult replay = RunIn(dir + "/replay", args + "--input '" + rec + "'", "mkdir -p '" + dir + "/replay' && ");
  ASSERT_EQ(ExitCode(replay), 0) << replay.output;
  const nlohmann::json& played = bot.summary["runs"];
  ASSERT_GE(played.size(), 2u) << bot.summary.dump();
  ASSERT_NE(played[0]["ended"], "running") << "the bot's first run should end within the game";
  EXPECT_EQ(replay.summary["runs"], played) << "recorded:\n" << ReadAll(rec);
  EXPECT_EQ(replay.summary["screen"], bot.summary["screen"]);
}

TEST_F(GameRun, ScriptsAreRefusedBeforeAnythingRuns) {
  struct Case {
    const char* text;
    const char* says;
  };
  const Case cases[] = {
      {"0.5 tap AcceptToggle\n1.0 tap NoSuchButton\n", "line 2: there is no button named 'NoSuchButton'"},
      {"0x10 hold\n", "line 1: '0x10' is not a time"},
      {"1e1 hold\n", "line 1: '1e1' is not a time"},
      {"-1 hold\n", "line 1: '-1' is not a time"},
      {"inf hold\n", "line 1: 'inf' is not a time"},
      {"1 jump\n", "line 1: unknown action 'jump'"},
  };
  for (const Case& c : cases) {
    std::string script = WriteScript("bad.txt", c.text);
    RunResult r = Run("--seconds 3 --input '" + script + "'");
    EXPECT_EQ(ExitCode(r), 2) << c.text << r.output;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << c.text << r.output;
    EXPECT_TRUE(r.summary.is_null()) << "nothing ran for " << c.text;
  }
  // A hidden button is a button: naming it is fine.
  std::string hidden = WriteScript("hidden.txt", "0.5 tap AcceptToggle\n");
  EXPECT_EQ(ExitCode(Run("--seconds 1 --input '" + hidden + "'")), 0);
}

TEST_F(GameRun, AFolderAsScriptAndPicturesNotTakenFailTheRun) {
  RunResult folder = Run("--seconds 1 --input '" + dir + "'");
  EXPECT_EQ(ExitCode(folder), 2) << folder.output;
  EXPECT_NE(folder.output.find("is a folder, not a file"), std::string::npos) << folder.output;

  RunResult unwritable = Run("--seconds 1 --screenshot '" + dir + "/no/such/folder/a.png@0.5'");
  EXPECT_EQ(ExitCode(unwritable), 1) << unwritable.output;
  EXPECT_NE(unwritable.output.find("Screenshot failed"), std::string::npos) << unwritable.output;

  RunResult late = Run("--seconds 1 --screenshot '" + dir + "/late.png@5'");
  EXPECT_EQ(ExitCode(late), 1) << late.output;
  EXPECT_NE(late.output.find("Screenshot not taken"), std::string::npos) << late.output;
}

// Every file the game is asked to write, written to a full disk or to a
// folder: the run fails with status 1 and names the file, never "written".
TEST_F(GameRun, AFileThatCannotBeWrittenFailsTheRunNamingIt) {
  struct Case {
    std::string args, says;
  };
  const std::string folder = dir + "/a-folder";
  std::filesystem::create_directory(folder);
  const std::vector<Case> cases = {
      {"--screenshot /dev/full@0.5", "cannot write /dev/full"},
      {"--screenshot '" + folder + "@0.5'", "cannot write " + folder},
      {"--trace /dev/full", "/dev/full: cannot be written"},
      {"--frame-log /dev/full", "/dev/full: cannot be written"},
      {"--trace '" + folder + "'", "cannot write the trace file " + folder},
      {"--record /dev/full --input '" + WriteScript("tap.txt", "0.5 tap AcceptToggle\n") + "'",
       "/dev/full: cannot be written"},
  };
  for (const Case& c : cases) {
    RunResult r = Run("--seconds 1 " + c.args);
    EXPECT_EQ(ExitCode(r), 1) << c.args << "\n" << r.output;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << c.args << "\n" << r.output;
    EXPECT_EQ(r.output.find("Screenshot written"), std::string::npos) << c.args << "\n" << r.output;
  }
  for (const std::string& to : {std::string("/dev/full"), folder}) {
    RunResult icon = Run("--write-icon '" + to + "' --size 64");
    EXPECT_EQ(ExitCode(icon), 1) << icon.output;
    EXPECT_NE(icon.output.find("cannot write " + to), std::string::npos) << icon.output;
  }
}

// A line that cannot be played once the game runs (its button is not on
// screen) is a bad input, like a malformed script.
TEST_F(GameRun, AScriptThatStopsOnALineExitsWithStatusTwo) {
  std::string script = WriteScript("gone.txt", std::string(kToMain) + "2 tap AdCloseButton\n");
  RunResult r = Run("--seconds 3 --input '" + script + "'");
  EXPECT_EQ(ExitCode(r), 2) << r.output;
  EXPECT_NE(r.output.find("input script line 3"), std::string::npos) << r.output;
}

TEST_F(GameRun, TheSeedAloneFixesTheCourse) {
  // The same swings under two different clocks: every frame of the scene the same.
  std::string script = WriteScript(
      "swing.txt", std::string(kToMain) + "2 hold\n2.5 release\n3 hold\n3.5 release\n4 hold\n4.4 release\n");
  auto traceAt = [&](const std::string& clock) {
    std::filesystem::remove_all(dir + "/prefs.sqlite3");
    const std::string trace = dir + "/trace-" + clock + ".txt";
    RunResult r = Run("--seed 7 --seconds 6 --clock " + clock + " --input '" + script + "' --trace '" + trace + "'");
    EXPECT_EQ(ExitCode(r), 0) << r.output;
    return ReadAll(trace);
  };
  const std::string a = traceAt("2026-01-01T10:00:00"), b = traceAt("2026-05-03T17:33:12");
  ASSERT_FALSE(a.empty());
  EXPECT_EQ(a, b);
}

TEST_F(GameRun, ListButtonsNeedsNoDisplay) {
  // No --headless and no display: the list still comes, from the same build of the scene.
  std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY '" + binary + "' --list-buttons --data-dir '" + dir + "' 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  char buf[4096];
  while (fgets(buf, sizeof buf, p)) out += buf;
  const int status = pclose(p);
  EXPECT_EQ(WEXITSTATUS(status), 0) << out;
  EXPECT_NE(out.find("PlayButton"), std::string::npos) << out;
}

}  // namespace
}  // namespace qm::scenario
