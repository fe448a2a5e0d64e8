/*
 * Asks the desktop's xdg-user-dir tool for the Pictures folder and passes it on only when it is an
 * existing directory other than home.
 */
#include "platform/services/UserFolders.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace qm {

std::string UserFolders::Pictures() {
  // A fixed command line: nothing of ours goes into it.
  FILE* p = popen("xdg-user-dir PICTURES 2>/dev/null", "r");
  if (!p) return "";
  char buf[4096];
  std::string out;
  while (std::fgets(buf, sizeof buf, p)) out += buf;
  pclose(p);
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  std::error_code ec;
  const char* home = std::getenv("HOME");
  if (out.empty() || !std::filesystem::is_directory(out, ec)) return "";
  // Compares the directories themselves, so a symlink or trailing slash leading home still counts
  // as home.
  if (home && std::filesystem::equivalent(out, home, ec)) return "";
  return out;
}

}  // namespace qm
