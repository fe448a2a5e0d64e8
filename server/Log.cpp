/*
 * Builds the stamped lines that go to stderr; callers pass outside text through Printable first,
 * because Note itself adds only the stamp and the newline.
 */
#include "server/Log.h"

#include <cstdio>
#include <ctime>

namespace qm::board {

std::string Printable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    // Unsigned, because where char is signed a byte such as 0xc3 would turn negative and print as
    // ffffffc3.
    const auto c = static_cast<unsigned char>(ch);
    if (c == '\\') {
      out += "\\\\";
    } else if (c < 0x20 || c >= 0x7f) {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    } else {
      out += ch;
    }
  }
  return out;
}

std::string Stamp() {
  char when[32];
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&t, &tm);
  std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return when;
}

void Note(const std::string& line) {
  // One write a line, so lines of several threads do not interleave.
  const std::string out = Stamp() + " " + line + "\n";
  std::fwrite(out.data(), 1, out.size(), stderr);
  std::fflush(stderr);
}

}  // namespace qm::board
