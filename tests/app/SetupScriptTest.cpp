// The setup script that ./run.sh and ./test.sh start with, run against stand-in
// system tools (dpkg-query, id, sudo, apt-get) so that every branch can be
// seen on a machine that already has the packages: nothing to do, root,
// sudo, neither, and a failing apt-get.

#include <sys/stat.h>

#include "AppTestSupport.h"

namespace qm::test {
namespace {

const fs::path kScript = fs::path(QM_ASSETS_DIR).parent_path() / "tools/install-deps.sh";

class SetupScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bin = tmp.path() / "bin";
    fs::create_directories(bin);
    // Only what the script may use from the real system.
    fs::create_symlink("/bin/bash", bin / "bash");
    fs::create_symlink("/usr/bin/env", bin / "env");
    // The last argument is taken as the package asked about. FAKE_MISSING is left unquoted so that
    // it splits at spaces: "libbox2d-dev cmake" makes two packages missing, and an empty value
    // makes none.
    Tool("dpkg-query",
         "for m in $FAKE_MISSING; do [ \"$m\" = \"${@: -1}\" ] && { echo -n 'unknown ok not-installed'; exit 1; }; "
         "done\n"
         "echo -n 'install ok installed'\n");
    // Answers with FAKE_UID whatever the arguments are, so "0" plays root without the test being
    // root.
    Tool("id", "echo \"$FAKE_UID\"\n");
    // Logs the frontend setting with each call, so a test can see whether it reached apt-get. Only
    // update can be made to fail; every other command succeeds.
    Tool("apt-get",
         "echo \"apt-get $* [frontend=$DEBIAN_FRONTEND]\" >> \"$FAKE_LOG\"\n"
         "[ \"$1\" = update ] && exit \"${FAKE_UPDATE_FAILS:-0}\"\nexit 0\n");
  }
  void Tool(const std::string& name, const std::string& body) {
    fs::path p = bin / name;
    std::ofstream(p) << "#!/bin/bash\n" << body;
    // A file written through a stream is not executable, and the shell could not run it as a
    // command.
    chmod(p.c_str(), 0755);
  }
  void WithSudo() {
    // Like the real one, it does not pass the caller's environment on.
    Tool("sudo", "echo \"sudo $*\" >> \"$FAKE_LOG\"\nexec env -u DEBIAN_FRONTEND \"$@\"\n");
  }
  RunResult Run(const std::string& uid, const std::string& missing, const std::string& extra = "",
                const std::string& mode = "") {
    std::vector<std::string> env{"PATH=" + bin.string(), "FAKE_UID=" + uid, "FAKE_MISSING=" + missing,
                                 "FAKE_LOG=" + (tmp / "log")};
    if (!extra.empty()) env.push_back(extra);
    std::vector<std::string> args{"/bin/bash", kScript.string()};
    // An empty mode is left out altogether, since an empty string would still count as an
    // argument.
    if (!mode.empty()) args.push_back(mode);
    RunResult r = RunProgram(args, tmp.path(), &env);
    log = ReadFile(tmp / "log");
    return r;
  }
  TempDir tmp;
  fs::path bin;
  std::string log;
};

TEST_F(SetupScriptTest, NothingMissingMeansNothingRuns) {
  RunResult r = Run("1000", "");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(r.out.empty()) << r.out;
  EXPECT_TRUE(log.empty()) << log;
}

TEST_F(SetupScriptTest, AsRootItInstallsOnlyWhatIsMissingWithoutSudo) {
  // Given in the other order than the one expected below: the order comes from the script's own
  // list, not from what is reported missing.
  RunResult r = Run("0", "libbox2d-dev cmake");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("Installing missing packages: cmake libbox2d-dev"), std::string::npos) << r.out;
  EXPECT_EQ(log,
            "apt-get update [frontend=noninteractive]\n"
            "apt-get install -y --no-install-recommends cmake libbox2d-dev [frontend=noninteractive]\n");
}

// ./run.sh asks only for what playing needs; the tests' packages wait for ./test.sh.
TEST_F(SetupScriptTest, PlayingNeedsOnlyThePlayingPackages) {
  RunResult r = Run("0", "libgtest-dev lintian libsdl2-dev", "", "run");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("Installing missing packages: libsdl2-dev"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("libgtest-dev"), std::string::npos) << r.out;
  RunResult all = Run("0", "libgtest-dev lintian libsdl2-dev", "", "test");
  EXPECT_NE(all.out.find("libsdl2-dev libgtest-dev"), std::string::npos) << all.out;
  EXPECT_NE(all.out.find("lintian"), std::string::npos) << all.out;
}

TEST_F(SetupScriptTest, AsAUserItGoesThroughSudoKeepingTheFrontendQuiet) {
  WithSudo();
  RunResult r = Run("1000", "libgtest-dev");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // Each command shows twice, first as sudo received it and then as apt-get did, with the frontend
  // setting still in place.
  EXPECT_EQ(log,
            "sudo env DEBIAN_FRONTEND=noninteractive apt-get update\n"
            "apt-get update [frontend=noninteractive]\n"
            "sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends libgtest-dev\n"
            "apt-get install -y --no-install-recommends libgtest-dev [frontend=noninteractive]\n");
}

TEST_F(SetupScriptTest, WithoutRootOrSudoItSaysWhatToInstallAndStops) {
  RunResult r = Run("1000", "libsdl2-dev");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("needs root or sudo"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("apt-get install libsdl2-dev"), std::string::npos) << r.err;
  EXPECT_TRUE(log.empty()) << log;
}

TEST_F(SetupScriptTest, AFailingAptGetIsReportedAndStops) {
  // The script ends with its own status 1, not with the 100 that apt-get gave.
  RunResult r = Run("0", "libsdl2-dev", "FAKE_UPDATE_FAILS=100");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("apt-get update failed"), std::string::npos) << r.err;
  EXPECT_EQ(log, "apt-get update [frontend=noninteractive]\n") << "no install after a failed update";
}

TEST_F(SetupScriptTest, WithoutDpkgItNamesThePackagesAndStops) {
  fs::remove(bin / "dpkg-query");
  // Nothing is marked missing, yet packages are still named: without dpkg-query the script cannot
  // tell what is installed.
  RunResult r = Run("0", "");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("dpkg-query is not here"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("libbox2d-dev"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace qm::test

namespace qm::test {
namespace {

// ./run.sh's demo (no display) plays in a temporary data folder of its own,
// which goes when the demo ends, however it ends. The build and the game are
// stand-ins here: the script is what is tested.
class RunScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path src = fs::path(QM_ASSETS_DIR).parent_path();
    fs::create_directories(repo / "tools");
    fs::create_directories(repo / "build/release");
    fs::copy_file(src / "run.sh", repo / "run.sh");
    fs::create_directories(bin);
    // The scripts' temporary folder, kept apart from the log and the repository so that anything
    // left in it came from the demo.
    fs::create_directories(tmp / "t");
    for (const char* t : {"bash", "env", "dirname", "mktemp", "rm", "cat"})
      fs::create_symlink(fs::path("/usr/bin") / t, bin / t);
    Script(repo / "tools/install-deps.sh", "exit 0\n");
    Script(bin / "cmake", "exit 0\n");
    // The game names the data folder it was given, and ends with $FAKE_STATUS.
    Script(repo / "build/release/quillmere",
           "headless=0\n"
           "while [ $# -gt 0 ]; do\n"
           "  [ \"$1\" = --headless ] && headless=1\n"
           "  [ \"$1\" = --data-dir ] && echo \"$2\" > \"$FAKE_LOG\"\n"
           "  shift\n"
           "done\n"
           "[ $headless = 0 ] && exit \"${FAKE_WINDOW_STATUS:-0}\"\n"
           "exit \"${FAKE_STATUS:-0}\"\n");
  }
  static void Script(const fs::path& p, const std::string& body) {
    std::ofstream(p) << "#!/bin/bash\n" << body;
    chmod(p.c_str(), 0755);
  }
  RunResult Run(std::vector<std::string> extra) {
    std::vector<std::string> env{"PATH=" + bin.string(), "TMPDIR=" + (tmp / "t"), "FAKE_LOG=" + (tmp / "log")};
    env.insert(env.end(), extra.begin(), extra.end());
    return RunProgram({"/bin/bash", (repo / "run.sh").string()}, tmp.path(), &env);
  }
  TempDir tmp;
  // Both paths are built from tmp, and members are initialised in the order they are declared, so
  // tmp has to stay above them.
  fs::path repo = tmp / "repo", bin = tmp / "bin";
};

TEST_F(RunScriptTest, TheDemoRemovesItsDataFolderAtExit) {
  struct Case {
    std::vector<std::string> env;
    int status;
  };
  // A failing demo passes its status 1 on. In the last case a display is set and the window start
  // ends with 3, so the script falls back to the demo, whose own 0 becomes the result.
  for (const Case& c : {Case{{}, 0}, Case{{"FAKE_STATUS=1"}, 1}, Case{{"DISPLAY=:99", "FAKE_WINDOW_STATUS=3"}, 0}}) {
    SCOPED_TRACE(c.env.empty() ? "no display" : c.env.back());
    RunResult r = Run(c.env);
    EXPECT_EQ(r.exitCode, c.status) << r.out << r.err;
    EXPECT_NE(r.out.find("running a short headless demo"), std::string::npos) << r.out;
    const std::string used = ReadFile(tmp / "log");
    // Shows that the demo was really given a folder of its own; without this, the empty-folder
    // check below would also pass if none had been made.
    ASSERT_NE(used.find("quillmere-demo."), std::string::npos) << used;
    EXPECT_TRUE(fs::is_empty(tmp / "t")) << "left behind: " << used;
  }
}

}  // namespace
}  // namespace qm::test
