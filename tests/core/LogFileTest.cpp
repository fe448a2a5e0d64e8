// The log file as a long-lived player's machine keeps it: every line with
// its moment, and the file bounded by rotation, a few old ones kept.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "SharedStateSupport.h"
#include "platform/core/EngineLog.h"

namespace qm {
namespace {

TEST(LogFile, LinesAreStampedAndTheFileRotatesKeepingThree) {
  test::TempFolder dir("qm-log");
  const std::string path = dir.path() + "/quillmere.log";
  EngineLog::SetConsoleEnabled(false);
  ASSERT_TRUE(EngineLog::SetFile(path));
  EngineLog::Warning("first line");
  {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    EXPECT_TRUE(std::regex_match(line, std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} warning: first line)")))
        << line;
  }
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // Four files' worth of lines: the oldest is dropped, three are kept.
  const std::string filler(200, 'x');
  for (int i = 0; i < 4 * 11000; ++i) EngineLog::Info(filler);
  EngineLog::SetFile("");
  EngineLog::SetConsoleEnabled(true);
  for (const char* kept : {".1", ".2", ".3"}) EXPECT_TRUE(std::filesystem::exists(path + kept)) << kept;
  EXPECT_FALSE(std::filesystem::exists(path + ".4"));
  for (const char* f : {"", ".1", ".2", ".3"}) EXPECT_LE(std::filesystem::file_size(path + f), (2u << 20) + 512) << f;
}

}  // namespace
}  // namespace qm
