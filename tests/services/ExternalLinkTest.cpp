/*
 * Checks which links the game will open and how a link reaches the program that opens it.
 * IsAllowed judges the link; a headless Open notes an accepted one in opened(), while otherwise it
 * starts the opener program. An opener that cannot start makes Open return false, and one that
 * fails later is heard of through TakeFailure, which has to be polled. The headless flag, the
 * opener and the waiting failures are shared by the whole process, so the last test puts the flag
 * and the opener back.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/core/Application.h"
#include "platform/services/ExternalLink.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

TEST(ExternalLink, OnlyHttpAndHttpsLinksWithAHostPass) {
  struct Case {
    const char* url;
    bool allowed;
  };
  // The scheme is matched without regard to case and a host must follow it. A space or a line
  // break refuses the link even when scheme and host are good.
  const Case cases[] = {
      {"https://quillmere.example/community", true},
      {"http://quillmere.example", true},
      {"HTTPS://Quillmere.Example/x?y=1#z", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"ftp://quillmere.example", false},
      {"https://", false},
      {"https:///path", false},
      {"https://quillmere.example/a b", false},
      {"https://quillmere.example/\n--help", false},
      {"--version", false},
      {"", false},
      {"quillmere.example", false},
  };
  for (const auto& c : cases) EXPECT_EQ(ExternalLink::IsAllowed(c.url), c.allowed) << c.url;
}

TEST(ExternalLink, HeadlessRunsLogTheLinkAndRefuseOthers) {
  Application::SetHeadless(true);
  ExternalLink::ClearOpened();
  EXPECT_TRUE(ExternalLink::Open("https://quillmere.example/news"));
  EXPECT_FALSE(ExternalLink::Open("file:///etc/passwd"));
  ASSERT_EQ(ExternalLink::opened().size(), 1u);
  EXPECT_EQ(ExternalLink::opened()[0], "https://quillmere.example/news");
}

// The opener gets the link as one argument: shell syntax in it stays text.
TEST(ExternalLink, TheOpenerReceivesTheLinkVerbatimAsOneArgument) {
  fs::path dir = fs::temp_directory_path() / ("qm-link-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  fs::path out = dir / "argv.txt";
  fs::path opener = dir / "fake-opener";
  {
    std::ofstream s(opener);
    // printf repeats its format for each argument, so one argument gives "1|link|". The text goes
    // to a .tmp file and is then renamed, so once argv.txt exists it is complete.
    s << "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > '" << out.string() << ".tmp'\nmv '" << out.string() << ".tmp' '"
      << out.string() << "'\n";
  }
  ::chmod(opener.c_str(), 0755);
  Application::SetHeadless(false);
  ExternalLink::SetOpenerProgram(opener.string());
  // A shell would split this at ; and &, turn ${IFS} into a space and run id; passed as a plain
  // argument, it arrives unchanged.
  const std::string link = "https://quillmere.example/a;touch${IFS}pwned&$(id)";
  EXPECT_TRUE(ExternalLink::Open(link));
  // Open does not wait for the opener to finish, so the result is polled for up to 5 seconds (500
  // waits of 10 ms).
  for (int i = 0; i < 500 && !fs::exists(out); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::ifstream in(out);
  std::stringstream got;
  got << in.rdbuf();
  EXPECT_EQ(got.str(), "1|" + link + "|");
  EXPECT_FALSE(fs::exists(dir / "pwned"));

  // Empties the failures left from before, so that the next one taken belongs to the missing
  // opener.
  while (!ExternalLink::TakeFailure().empty()) {
  }
  ExternalLink::SetOpenerProgram(dir / "no-such-opener");
  EXPECT_FALSE(ExternalLink::Open("https://quillmere.example")) << "a missing opener is reported, not hidden";
  EXPECT_NE(ExternalLink::TakeFailure().find("no-such-opener"), std::string::npos);

  // An opener that runs and fails (no browser): the failure comes back too.
  ExternalLink::SetOpenerProgram("false");
  // True means only that the opener was started; its exit status 1 is known later, hence the
  // polling below.
  EXPECT_TRUE(ExternalLink::Open("https://quillmere.example/b"));
  std::string failure;
  for (int i = 0; i < 500 && failure.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    failure = ExternalLink::TakeFailure();
  }
  EXPECT_NE(failure.find("exit status 1"), std::string::npos) << failure;
  ExternalLink::SetOpenerProgram("xdg-open");
  Application::SetHeadless(true);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace qm
