// Run records through the game: each run of a session is kept as a record
// that replays on its own, endless or mission, to the centimetre; a record
// that cannot be replayed is refused with its reason; and the day's mission
// records go when the day does.

#include "ScenarioSupport.h"
#include "game/records/RunRecord.h"

namespace qm::scenario {
namespace {

// Holds and releases in a steady rhythm from `from` seconds on.
std::string Rhythm(double from, int swings, double hold = 0.9, double release = 0.5) {
  // Each pass writes one hold and one release, then moves `from` on by both lengths, so the
  // parameter doubles as the running clock. Rhythm(1.5, 14) holds at 1.50, releases at 2.40, holds
  // again at 2.90 and releases for the last time at 20.60.
  std::string s;
  char line[64];
  for (int i = 0; i < swings; ++i, from += hold + release) {
    std::snprintf(line, sizeof line, "%.2f hold\n%.2f release\n", from, from + hold);
    s += line;
  }
  return s;
}

// The tests play a session with Run, then give Replay a record file, which it plays in a process
// of its own. The replay is handed only that file and its options, so a matching result has to
// come from the record.
class Replays : public GameRun {
 protected:
  struct Replayed {
    // The raw status from pclose, to be read through ExitCode; it stays -1 when popen fails.
    int status = -1;
    std::string output;
    nlohmann::json line;  // the object after "replay "
  };
  Replayed Replay(const std::string& record, const std::string& more = {}) {
    Replayed r;
    // Both output streams are captured, so a message is found whichever one it goes to. `more` is
    // pasted in as it is: callers quote the paths inside it.
    FILE* p = popen(("'" + binary + "' --headless --replay '" + record + "' " + more + " 2>&1").c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    while (fgets(buf.data(), buf.size(), p)) r.output += buf.data();
    r.status = pclose(p);
    auto at = r.output.rfind("replay {");
    // "replay " is seven characters, so at + 7 lands on the brace. The parser is told not to
    // throw: malformed text gives a discarded value and a missing line leaves null, and
    // is_object() is false for both.
    if (at != std::string::npos)
      r.line = nlohmann::json::parse(r.output.substr(at + 7, r.output.find('\n', at) - at - 7), nullptr, false);
    return r;
  }
  std::string Runs() const { return dir + "/runs/"; }
  std::vector<std::string> Files(const std::string& folder) const {
    std::vector<std::string> names;
    std::error_code ec;
    // With the error code, a folder that cannot be opened gives an empty list instead of an
    // exception.
    for (auto& e : std::filesystem::directory_iterator(folder, ec)) names.push_back(e.path().filename().string());
    // Directory order is unspecified, and the tests pick files by index.
    std::sort(names.begin(), names.end());
    return names;
  }
  // The run's record replays alone to what the record says, to the centimetre.
  void ExpectReplaysTheSame(const std::string& record, double summaryMetres) {
    SCOPED_TRACE(record);
    Replayed r = Replay(record);
    // A failed ASSERT leaves only this helper; the calling test carries on after it.
    ASSERT_EQ(ExitCode(r.status), 0) << r.output;
    ASSERT_TRUE(r.line.is_object()) << r.output;
    EXPECT_EQ(r.line["same"], true) << r.line.dump();
    EXPECT_EQ(r.line["distance_m"], r.line["recorded"]["distance_m"]);
    EXPECT_EQ(r.line["ended"], r.line["recorded"]["ended"]);
    EXPECT_NEAR(r.line["distance_m"].get<double>(), summaryMetres, 0.051) << "the distance the run showed";
  }
  // A wait status is not the exit code: on Linux an exit with 2 arrives as 512. A process ended by
  // a signal gives -1, so a crash cannot pass for a refusal.
  static int ExitCode(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }
};

TEST_F(Replays, TheSecondEndlessRunOfASessionReplaysOnItsOwnToTheCentimetre) {
  SetPref("GDPRAccept", 1);
  const std::string clock = "--clock 2030-06-01T12:00:00 ";
  // Two runs: the second's course and state owe nothing to the first.
  std::string script = WriteScript("two.txt", Rhythm(1.5, 14) + "28 tap ContinueButton\n" + Rhythm(30, 14, 0.8, 0.6));
  // The first swings end at 20.6 s and the second set runs from 30 to 49 s, which leaves nine
  // seconds for the second run to end before the session does.
  RunResult s = Run(clock + "--seed 9 --seconds 58 --input '" + script + "'");
  ASSERT_EQ(s.status, 0) << s.output;
  ASSERT_EQ(s.summary["runs"].size(), 2u) << s.summary.dump();
  ASSERT_NE(s.summary["runs"][1]["ended"], "running") << s.summary.dump();
  ExpectReplaysTheSame(Runs() + "last.qmrun", s.summary["runs"][1]["distance_m"].get<double>());
  std::string why;
  auto last = RunRecord::Load(Runs() + "last.qmrun", why);
  auto best = RunRecord::Load(Runs() + "best.qmrun", why);
  ASSERT_TRUE(last && best) << why;
  EXPECT_EQ(last->mode, LevelMode::MainMode);
  // Equal distances are allowed, since the second run may itself be the best.
  EXPECT_GE(best->distanceCm, last->distanceCm) << "the best is the longer of the two";
  EXPECT_GT(last->changes.size(), 10u) << "the swings are in it";
}

TEST_F(Replays, AMissionRunReplaysOnTheDaysCourseAndItsPathIsKeptForTheGhost) {
  SetPref("GDPRAccept", 1);
  std::string script = WriteScript("mission.txt", "1.5 tap MissionsButton\n3 tap EasyMissionButton\n" + Rhythm(5, 20));
  RunResult s = Run("--clock 2030-06-01T12:00:00 --seed 5 --seconds 40 --input '" + script + "'");
  ASSERT_EQ(s.status, 0) << s.output;
  ASSERT_EQ(s.summary["runs"].size(), 1u) << s.summary.dump();
  std::vector<std::string> files = Files(Runs());
  // The sorted order matters below: last.qmrun, then the mission's path, then its record, as
  // "qmpath" sorts before "qmrun".
  ASSERT_EQ(files.size(), 3u) << testing::PrintToString(files);
  EXPECT_EQ(files[0], "last.qmrun");
  // Searching backwards from position 0 can only match at the start, so this is a prefix test.
  EXPECT_EQ(files[1].rfind("mission-EasyMission-", 0), 0u);
  EXPECT_NE(files[1].find(".qmpath"), std::string::npos);
  ExpectReplaysTheSame(Runs() + files[2], s.summary["runs"][0]["distance_m"].get<double>());
  std::string why;
  auto path = RunPath::Load(Runs() + files[1], why);
  auto record = RunRecord::Load(Runs() + files[2], why);
  ASSERT_TRUE(path && record) << why;
  EXPECT_EQ(path->points.size(), record->steps) << "one point a step, up to the one the run ended on";

  // The next day's mission: the old day's records go.
  RunResult next = Run("--clock 2030-06-02T12:00:00 --seed 5 --seconds 40 --input '" + script + "'");
  ASSERT_EQ(next.status, 0) << next.output;
  std::vector<std::string> after = Files(Runs());
  // Both launches share one data folder. Had the first day's path and record stayed, there would
  // be five files here, not three.
  ASSERT_EQ(after.size(), 3u) << testing::PrintToString(after);
  EXPECT_NE(after[1], files[1]) << "another day, another seed";
}

TEST_F(Replays, AReplayWritesWhereTheFigureWentAndTheCourseItCrossed) {
  SetPref("GDPRAccept", 1);
  std::string script = WriteScript("run.txt", Rhythm(1.5, 14));
  RunResult s = Run("--clock 2030-06-01T12:00:00 --seed 4 --seconds 30 --input '" + script + "'");
  ASSERT_EQ(s.status, 0) << s.output;
  const std::string path = dir + "/drawn.qmpath", course = dir + "/drawn.json";
  Replayed r = Replay(Runs() + "last.qmrun", "--replay-path '" + path + "' --replay-course '" + course + "'");
  ASSERT_EQ(ExitCode(r.status), 0) << r.output;
  std::string why;
  auto record = RunRecord::Load(Runs() + "last.qmrun", why);
  auto drawn = RunPath::Load(path, why);
  ASSERT_TRUE(record && drawn) << why;
  ASSERT_EQ(drawn->points.size(), record->steps) << "one point a step";
  float furthest = drawn->points.front().x;
  bool roped = false;
  // The maximum is taken over the whole path, because a swing can carry the figure back from its
  // furthest point.
  for (const RunPath::Point& p : drawn->points) furthest = std::max(furthest, p.x), roped = roped || p.rope;
  EXPECT_TRUE(roped) << "the rope was out in the swings";

  std::ifstream in(course);
  const auto j = nlohmann::json::parse(in, nullptr, false);
  ASSERT_TRUE(j.is_object() && j["blocks"].is_array() && !j["blocks"].empty()) << j.dump().substr(0, 400);
  EXPECT_EQ(j["mode"], "MainMode");
  EXPECT_EQ(j["seed"], record->seed);
  EXPECT_LT(j["water"].get<double>(), 0);
  const auto& blocks = j["blocks"];
  EXPECT_EQ(blocks[0]["name"], "start") << "the course from its start, not the previous one's";
  // Laid end to end, from the start to a little past the furthest point.
  bool hazard = false;
  for (size_t i = 1; i < blocks.size(); ++i) {
    // Each block must begin where the one before it ends: after a block at 12.00 that is 8.50
    // wide, the next belongs at 20.50. The tolerance applies to each joint, so small errors do not
    // add up along the course.
    EXPECT_NEAR(blocks[i]["x"].get<double>(), blocks[i - 1]["x"].get<double>() + blocks[i - 1]["width"].get<double>(),
                0.011);
    for (const auto& part : blocks[i]["parts"]) hazard = hazard || part["kind"] == "hazard";
  }
  EXPECT_TRUE(hazard) << "the electrified parts are told apart";
  const auto& last = blocks.back();
  // With a furthest point of 200, the last block must end beyond 200 and begin before 260.01.
  EXPECT_GT(last["x"].get<double>() + last["width"].get<double>(), furthest) << "the course reaches the end";
  EXPECT_LT(last["x"].get<double>(), furthest + 60.01) << "and stops soon after";

  RunResult alone = Run("--frames 1 --replay-path '" + path + "'");
  EXPECT_EQ(ExitCode(alone.status), 2) << "only a replay writes a path: " << alone.output;
}

TEST_F(Replays, ARecordThatCannotBeReplayedIsRefusedWithItsReason) {
  RunRecord r;
  r.gameVersion = "0.0.1";
  r.changes = {0, 40};
  r.steps = 100;
  std::string why;
  ASSERT_TRUE(r.Save(dir + "/old.qmrun", why)) << why;
  RunRecord otherData = r;
  // The running version is set here so that only the game data can be the reason for refusal.
  otherData.gameVersion = QM_VERSION;
  // Flipping one bit gives a value that differs from the real fingerprint whatever that is.
  otherData.data = RunRecord::DataFingerprint() ^ 1;  // a level or a block was changed since
  ASSERT_TRUE(otherData.Save(dir + "/edited.qmrun", why)) << why;
  const std::string good = r.Encode();
  // The temporary stream closes at the end of this statement, so the file is complete before a
  // replay opens it. These bytes carry the old version too, yet the expected reason is the
  // checksum.
  std::ofstream(dir + "/cut.qmrun", std::ios::binary) << good.substr(0, good.size() - 3);
  struct Case {
    std::string file, says;
  } cases[] = {
      {dir + "/old.qmrun", "it was recorded by version 0.0.1"},
      {dir + "/cut.qmrun", "checksum"},
      {dir + "/none.qmrun", "there is no such file"},
      {dir + "/edited.qmrun", "it was recorded on other game data"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Replayed out = Replay(c.file);
    EXPECT_EQ(ExitCode(out.status), 2) << out.output;
    EXPECT_NE(out.output.find("cannot replay " + c.file), std::string::npos) << out.output;
    EXPECT_NE(out.output.find(c.says), std::string::npos) << out.output;
  }
  EXPECT_TRUE(std::filesystem::exists(dir + "/cut.qmrun")) << "the player's own file is left where it is";
}

}  // namespace
}  // namespace qm::scenario
