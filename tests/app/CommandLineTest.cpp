// The command line: every flag in both spellings, and every malformed one
// refused with a reason before anything runs.

#include <algorithm>
#include <cctype>
#include <fstream>
#include <set>
#include <sstream>
#include "AppTestSupport.h"
#include "platform/app/LaunchOptions.h"

namespace qm::test {
namespace {

// Puts a program name first, since parsing starts after it. The pointers refer to the strings in
// `args`, which live until the call returns. No null pointer ends the list, so the parser has to
// go by the count.
bool Parse(std::vector<std::string> args, LaunchOptions& o, std::string& error) {
  std::vector<const char*> argv{"quillmere"};
  for (auto& a : args) argv.push_back(a.c_str());
  return ParseCommandLine(static_cast<int>(argv.size()), argv.data(), o, error);
}

// Mixes "--flag value" with "--flag=value". "-42" after --seed shows that a value may begin with a
// dash, while a value that is itself an option, such as "--headless", is refused in the next test.
TEST(CommandLineTest, AcceptsEveryFlag) {
  LaunchOptions o;
  std::string error;
  ASSERT_TRUE(Parse({"--headless",
                     "--frames",
                     "120",
                     "--seconds=2.5",
                     "--seed",
                     "-42",
                     "--data-dir",
                     "/tmp/x",
                     "--fps=30",
                     "--clock",
                     "2024-02-29T23:59:58",
                     "--screenshot",
                     "a@b.png@1.5",
                     "--screenshot",
                     "c.png@0",
                     "--input",
                     "in.txt",
                     "--record",
                     "rec.txt",
                     "--trace",
                     "t.txt",
                     "--autoplay",
                     "--ads",
                     "flaky",
                     "--vsync",
                     "off",
                     "--scene",
                     "demo",
                     "--list-buttons",
                     "--debug-physics",
                     "--help"},
                    o, error))
      << error;
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.frames, 120);
  EXPECT_DOUBLE_EQ(o.seconds, 2.5);
  ASSERT_TRUE(o.seed.has_value());
  EXPECT_EQ(*o.seed, -42);
  EXPECT_EQ(o.dataDir, "/tmp/x");
  EXPECT_EQ(o.fps, 30);
  EXPECT_EQ(o.clock, "2024-02-29T23:59:58");
  // A repeated --screenshot adds to the list instead of replacing the earlier one.
  ASSERT_EQ(o.screenshots.size(), 2u);
  EXPECT_EQ(o.screenshots[0].path, "a@b.png");
  EXPECT_DOUBLE_EQ(o.screenshots[0].time, 1.5);
  EXPECT_EQ(o.screenshots[1].path, "c.png");
  EXPECT_EQ(o.inputFile, "in.txt");
  EXPECT_EQ(o.recordFile, "rec.txt");
  EXPECT_EQ(o.traceFile, "t.txt");
  EXPECT_TRUE(o.autoplay);
  EXPECT_EQ(o.ads, "flaky");
  EXPECT_FALSE(o.vsync);
  EXPECT_EQ(o.scene, "demo");
  EXPECT_TRUE(o.listButtons && o.debugPhysics && o.help);

  LaunchOptions defaults;
  ASSERT_TRUE(Parse({}, defaults, error));
  EXPECT_FALSE(defaults.headless);
  // "-1" is refused on the command line, so this default cannot be mistaken for a count that was
  // given.
  EXPECT_EQ(defaults.frames, -1);
  // The seed is optional instead of having a default number, because any 32-bit value, zero and
  // negatives included, is a valid choice.
  EXPECT_FALSE(defaults.seed.has_value());
  EXPECT_EQ(defaults.scene, "game");
  EXPECT_TRUE(defaults.vsync);
}

TEST(CommandLineTest, RefusesMalformedFlagsWithAReason) {
  struct Case {
    std::vector<std::string> args;
    const char* reason;  // part of the error
  };
  // The values sit close to the accepted ones: 2147483648 is one more than a signed 32-bit integer
  // holds, and 30 February is refused although 29 February 2024 is accepted above. "--trace="
  // counts as a missing value, not as an empty file name.
  const Case cases[] = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"stray"}, "unknown option 'stray'"},
      {{"-x"}, "unknown option '-x'"},
      {{"--frames"}, "--frames needs a value"},
      {{"--frames", "--headless"}, "--frames needs a value"},
      {{"--data-dir", "--headless"}, "--data-dir needs a value"},
      {{"--trace="}, "--trace needs a value"},
      {{"--frames", "ten"}, "--frames needs a whole number"},
      {{"--frames", "-1"}, "--frames needs a whole number"},
      {{"--frames", "12x"}, "--frames needs a whole number"},
      {{"--seconds", "nan"}, "--seconds needs a number"},
      {{"--seconds", "-2"}, "--seconds needs a number"},
      {{"--seed", "2147483648"}, "--seed needs a 32-bit integer"},
      {{"--seed", "1.5"}, "--seed needs a 32-bit integer"},
      // Plain decimal only: no space, sign, hex, exponent or bare point.
      {{"--frames", " 5"}, "--frames needs a whole number"},
      {{"--frames", "+5"}, "--frames needs a whole number"},
      {{"--seed", "0x10"}, "--seed needs a 32-bit integer"},
      {{"--seconds", "0x10"}, "--seconds needs a number"},
      {{"--seconds", "1e3"}, "--seconds needs a number"},
      {{"--seconds", " 2"}, "--seconds needs a number"},
      {{"--seconds", "2."}, "--seconds needs a number"},
      {{"--seconds", "inf"}, "--seconds needs a number"},
      {{"--screenshot", "a.png@0x2"}, "--screenshot needs FILE@TIME"},
      {{"--fps", "0"}, "--fps needs a whole number in [1, 1000]"},
      {{"--fps=5000"}, "--fps needs a whole number in [1, 1000]"},
      {{"--clock", "2024-02-30T10:00:00"}, "--clock needs YYYY-MM-DDTHH:MM:SS"},
      {{"--clock", "2024-01-01 10:00:00"}, "--clock needs YYYY-MM-DDTHH:MM:SS"},
      {{"--clock", "2024-01-01T24:00:00"}, "--clock needs YYYY-MM-DDTHH:MM:SS"},
      {{"--screenshot", "shot.png"}, "--screenshot needs FILE@TIME"},
      {{"--screenshot", "@2"}, "--screenshot needs FILE@TIME"},
      {{"--screenshot", "a.png@soon"}, "--screenshot needs FILE@TIME"},
      {{"--ads", "sometimes"}, "--ads needs always, never or flaky"},
      {{"--vsync", "1"}, "--vsync needs on or off"},
      {{"--headless=yes"}, "--headless takes no value"},
      {{"--board", "ftp://example.org"}, "--board: a board's address is http"},
      {{"--board", "http://127.0.0.1:99999"}, "--board: a board's port is 1 to 65535, not 99999"},
      {{"--board", "http://127.0.0.1:0"}, "--board: a board's port is 1 to 65535, not 0"},
      {{"--board", "https://board.example.org:65536/"}, "a board's port is 1 to 65535"},
  };
  for (const auto& c : cases) {
    LaunchOptions o;
    std::string error;
    EXPECT_FALSE(Parse(c.args, o, error)) << c.args[0];
    // The reason may be any part of the message, so wording around it can change without breaking
    // the case.
    EXPECT_NE(error.find(c.reason), std::string::npos) << "got: " << error;
  }
  // The ends of the port range, 1 and 65535, are accepted, and so is an address without a port.
  for (const char* edge : {"http://127.0.0.1:1", "https://board.example.org:65535/", "http://localhost"}) {
    LaunchOptions o;
    std::string error;
    EXPECT_TRUE(Parse({"--board", edge}, o, error)) << edge << ": " << error;
  }
}

class GameBinaryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Without a path there is nothing to start. Skipping in SetUp also keeps the test's body from
    // running, so the tests below may take the binary for granted.
    if (GameBinary().empty()) GTEST_SKIP() << "QM_QUILLMERE is not set (run through ctest)";
  }
  // Every test gets a new fixture and so a new folder, which its destructor removes; files from
  // one run cannot influence another.
  TempDir tmp;
};

TEST_F(GameBinaryTest, AMalformedCommandLinePrintsTheUsageAndRunsNothing) {
  // The arguments ahead of the fault are valid in each line, so a parser that acted on them as it
  // read would be caught. The last line shows that --help does not excuse a malformed option after
  // it.
  const std::vector<std::vector<std::string>> bad = {
      {"--headless", "--frames", "5", "--bogus"},
      {"--headless", "--frames", "abc"},
      {"--headless", "--scene", "nowhere"},
      {"--headless", "--help", "--seed", "x"},
  };
  for (const auto& args : bad) {
    std::vector<std::string> full = args;
    // Names a data folder and a trace file that a real run would create, so their absence shows
    // that the game stopped at the command line.
    full.insert(full.end(), {"--data-dir", tmp / "data", "--trace", tmp / "trace.txt"});
    RunResult r = RunGame(full, tmp.path());
    // Exit code 2 stands for a command line that was refused; a well-formed one whose trace file
    // cannot be written ends with 1.
    EXPECT_EQ(r.exitCode, 2) << args.back();
    EXPECT_NE(r.err.find("usage: quillmere"), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty()) << "no summary: nothing ran\n" << r.out;
    EXPECT_FALSE(fs::exists(tmp / "data")) << "no data folder made";
    EXPECT_FALSE(fs::exists(tmp / "trace.txt"));
  }
}

TEST_F(GameBinaryTest, HelpPrintsTheUsageAndExitsCleanly) {
  // Help that was asked for goes to standard output with exit code 0, whereas the usage printed
  // for a mistake goes to standard error.
  RunResult r = RunGame({"--help"}, tmp.path());
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.out.find("usage: quillmere"), std::string::npos);
  EXPECT_NE(r.out.find("--clock YYYY-MM-DDTHH:MM:SS"), std::string::npos);
  EXPECT_TRUE(r.err.empty()) << r.err;
}

TEST_F(GameBinaryTest, VersionAndTheEndOfTheOptions) {
  RunResult v = RunGame({"--version"}, tmp.path());
  EXPECT_EQ(v.exitCode, 0);
  EXPECT_EQ(v.out, std::string("quillmere ") + QM_VERSION + "\n");
  // A "--" with nothing after it is accepted and the game runs as usual.
  RunResult ended = RunGame({"--headless", "--frames", "1", "--data-dir", tmp / "data", "--"}, tmp.path());
  EXPECT_EQ(ended.exitCode, 0) << ended.err;
  RunResult after = RunGame({"--headless", "--", "--frames"}, tmp.path());
  EXPECT_EQ(after.exitCode, 2);
  // After "--" the word is no longer read as an option: the message calls it an unexpected
  // argument and does not say that --frames needs a value.
  EXPECT_NE(after.err.find("unexpected argument '--frames' after --"), std::string::npos) << after.err;
}

// The manual page and --help list the same options, so they cannot drift.
// The README's option block is --help's text, word for word: the one table
// of the options is the usage, and the README cannot fall behind it.
TEST(CommandLineTest, TheReadmesOptionBlockIsTheUsage) {
  std::ifstream in(std::string(QM_SOURCE_DIR) + "/README.md");
  std::stringstream readme;
  readme << in.rdbuf();
  const std::string text = readme.str();
  // Looks for the fence together with the first line of the block, so other code blocks in the
  // README are passed over. A README that cannot be opened gives an empty text and fails at the
  // check below.
  const size_t start = text.find("```\nquillmere [options]\n");
  ASSERT_NE(start, std::string::npos) << "the README's option block";
  // Starts after the opening fence and its line break, 4 characters, or it would find the opening
  // fence again.
  const size_t end = text.find("```", start + 4);
  ASSERT_NE(end, std::string::npos);
  const std::string usage = UsageText();
  ASSERT_EQ(usage.rfind("usage: ", 0), 0u);
  // Cuts off "usage: ", 7 characters, since the README's block begins with the program's name. The
  // rest must match to the last line break.
  EXPECT_EQ(text.substr(start + 4, end - start - 4), usage.substr(7));
}

TEST(CommandLineTest, TheManualPageListsEveryOptionOfTheUsage) {
  // Collects the option names in a text, where `dash` is how that text writes the two leading
  // dashes. A set is returned, so order and repeated mentions do not matter.
  auto options = [](const std::string& text, const std::string& dash) {
    std::set<std::string> out;
    for (size_t at = text.find(dash); at != std::string::npos; at = text.find(dash, at + 1)) {
      std::string name = "--";
      size_t i = at + dash.size();
      while (i < text.size()) {
        // The manual page writes a dash as "\-", two characters here, so "\-\-data\-dir" gives
        // "--data-dir", the same name as in the usage. The first character that is neither a
        // letter nor a dash ends the name.
        if (text.compare(i, 2, "\\-") == 0) {
          name += '-';
          i += 2;
        } else if (std::isalpha(static_cast<unsigned char>(text[i])) || text[i] == '-') {
          name += text[i++];
        } else {
          break;
        }
      }
      out.insert(name);
    }
    return out;
  };
  std::ifstream in(std::string(QM_SOURCE_DIR) + "/packaging/quillmere.6");
  std::stringstream man;
  man << in.rdbuf();
  const std::string page = man.str();
  // Equality works both ways: an option missing from the page fails, and so does one the page
  // mentions but the usage lacks.
  EXPECT_EQ(options(page, "\\-\\-"), options(UsageText(), "--"));
  for (const char* scene : {"showcase", "physics", "course", "wardrobe"})
    EXPECT_NE(page.find(scene), std::string::npos) << scene;
}

// The manual page's OPTIONS are the usage's entries, in its order and word
// for word: each option with its argument, then its text (roff's "\-" read
// as "-", lines joined).
TEST(CommandLineTest, TheManualPagesOptionsAreTheUsagesWordForWord) {
  // Splits at white space and joins with single spaces, so line breaks and column padding do not
  // count as differences.
  auto words = [](const std::string& text) {
    std::istringstream in(text);
    std::string w, out;
    while (in >> w) out += (out.empty() ? "" : " ") + w;
    return out;
  };
  // The usage: an entry starts at "  --"; its text is at the option column
  // (after two spaces, or at column 27 when the option fills it); lines
  // further in go on with the text.
  std::vector<std::pair<std::string, std::string>> usage;
  std::istringstream u(UsageText());
  std::string line;
  std::getline(u, line);  // "usage: ..."
  while (std::getline(u, line)) {
    if (line.rfind("  --", 0) == 0) {
      // The search starts after the two leading spaces, or it would find the indentation itself.
      size_t cut = line.find("  ", 2);
      // The smaller of the two keeps the cut inside the line: for an option with no text beside
      // it, the text comes out empty and the following lines fill it.
      if (cut == std::string::npos) cut = std::min<size_t>(27, line.size());
      usage.emplace_back(words(line.substr(2, cut - 2)), words(line.substr(cut)));
    } else {
      // A line that goes on with an entry needs one to go on with; without this check, back() on
      // an empty list would be undefined.
      ASSERT_FALSE(usage.empty()) << line;
      usage.back().second = words(usage.back().second + " " + line);
    }
  }
  std::ifstream in(std::string(QM_SOURCE_DIR) + "/packaging/quillmere.6");
  std::vector<std::pair<std::string, std::string>> page;
  bool inOptions = false;
  // What the next line of the page is expected to be: after ".TP" the option's heading, after the
  // heading its text, until another ".TP" comes.
  enum { kNone, kHead, kText } next = kNone;
  while (std::getline(in, line)) {
    // Built afresh rather than replaced in place: GCC 12's optimiser warns
    // falsely on the in-place replace.
    std::string plain;
    // Runs before the line is examined, so headings and text are both compared with plain dashes.
    // Other backslash sequences are left as they are and would show up as a difference.
    for (size_t i = 0; i < line.size(); ++i) {
      if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '-') {
        plain += '-';
        ++i;
      } else {
        plain += line[i];
      }
    }
    line = plain;
    if (line.rfind(".SH", 0) == 0) {
      // Every section heading decides this anew, so reading stops at the section after OPTIONS.
      inOptions = line == ".SH OPTIONS";
      continue;
    }
    if (!inOptions) continue;
    if (line == ".TP") {
      next = kHead;
    } else if (next == kHead) {
      ASSERT_TRUE(line.rfind(".B ", 0) == 0 || line.rfind(".BI ", 0) == 0) << line;
      std::string head = line.substr(line.find(' ') + 1);
      // Quotes in a ".BI" line keep the space between the option and its argument. With them
      // removed, a heading such as "--frames " N becomes --frames N, as in the usage, once words()
      // has joined it.
      head.erase(std::remove(head.begin(), head.end(), '"'), head.end());
      page.emplace_back(words(head), "");
      next = kText;
    } else if (next == kText) {
      // A line starting with a dot is a formatting command, and its name would end up in the
      // compared text. An empty line passes, since its first character reads as a null, and adds
      // nothing.
      ASSERT_NE(line[0], '.') << "plain text under " << page.back().first << ": " << line;
      page.back().second = words(page.back().second + " " + line);
    }
  }
  // Compares the entries as pairs in sequence, so a changed order fails just as a changed word
  // does.
  EXPECT_EQ(page, usage);
}

TEST_F(GameBinaryTest, AnUnwritableTraceIsAnErrorNotASilentRun) {
  // The command line itself is valid, so the game gets past parsing and fails on opening a file
  // whose folders do not exist. Exit code 1 and the message keep a script from taking the missing
  // trace for a good run.
  RunResult r = RunGame({"--headless", "--frames", "3", "--data-dir", tmp / "data", "--trace", tmp / "no/such/dir/t"},
                        tmp.path());
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("cannot write the trace file"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace qm::test
