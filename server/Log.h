#pragma once
// The board's log lines. Every field that came from outside passes through
// Printable, so a request cannot write a line of its own into the log.

#include <string>
#include <string_view>

namespace qm::board {

// `text` with control characters, backslashes and bytes outside ASCII
// written as \xNN (a backslash as \\): one line, whatever it held.
std::string Printable(std::string_view text);

// The time now as "2027-01-05T10:04:31Z".
std::string Stamp();

// A line on stderr, stamped, for the operator: what went wrong or what the
// server does. `line` is written as it is: its outside parts must have
// passed through Printable.
void Note(const std::string& line);

}  // namespace qm::board
