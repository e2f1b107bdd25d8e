#pragma once

// A bulletin's first line is its control code line: the colour variant's
// ESC[2J ESC[s, head code, ESC[u and 11 blanks (the blanks overwrite the head
// code on a caller's screen), or the plain variant's head code and FF. The
// head code is meant for the board software, so a sysop chooses whether the
// viewer shows it or leaves the line out.

#include <cstddef>
#include <string>
#include <string_view>

namespace callroll {

enum class ControlCodeLine {
  Show,  // the line as text: its control bytes, ESC included, in caret notation
  Skip,  // the line left out, its line end too
};

// The length of the control code line at the start of bulletin, its line end
// (CR LF, a lone CR or a lone LF) included; 0 when the first line is none:
// it must begin with ESC "[2J" ESC "[s" or end with FF.
std::size_t controlCodeLineLength(std::string_view bulletin);

// The bulletin with its control code line shown or skipped, changed in its
// own bytes; a file whose first line is no control code line comes back
// unchanged.
std::string withControlCodeLine(std::string bulletin, ControlCodeLine mode);

}  // namespace callroll
