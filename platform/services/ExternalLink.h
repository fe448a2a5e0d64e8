#pragma once
// Opens a web link in the user's browser. Only http and https links with a
// host are opened; anything else is refused and logged. The link goes to
// `xdg-open` as one argument of an argument vector, never through a shell.
// Headless runs only log the link. When the opener cannot be started, or
// exits with a failure (no browser), the failure is logged and kept for the
// game to take on its own thread and show.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

class ExternalLink {
 public:
  // Whether `url` is a link we are willing to hand to the desktop.
  static bool IsAllowed(std::string_view url);
  // Returns true when the link was handed to the opener (or logged headless).
  static bool Open(std::string_view url);

  // The program that opens links, found on PATH; "xdg-open" by default.
  static void SetOpenerProgram(std::string program);
  static const std::string& openerProgram();
  // Links opened (or logged) since start-up, oldest first; for tests and tools.
  static const std::vector<std::string>& opened();
  static void ClearOpened();
  // The oldest failure not yet taken ("" when none); safe from any thread.
  static std::string TakeFailure();
};

}  // namespace qm
