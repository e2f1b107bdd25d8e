#pragma once

// What a caller's 80-column ANSI screen holds after a bulletin has been
// sent to it, as a grid of cells. The screen grows downwards instead of
// scrolling, so the whole list stays on the grid. A clear (ESC[2J or FF)
// empties it and homes the cursor; the 81st character of a line wraps to the
// next one; CR, LF, ESC[s and ESC[u move the cursor.

#include <cstddef>
#include <string>
#include <vector>

#include "viewer/ansi_scanner.h"

namespace callroll {

inline constexpr std::size_t kScreenColumns = 80;

// The colours of a cell in ANSI numbering (0 black, 1 red, ... 7 white);
// bright is SGR 1, which brightens the foreground only.
struct CellColours {
  int foreground = 7;
  int background = 0;
  bool bright = false;

  bool operator==(const CellColours&) const = default;
};

struct Cell {
  unsigned char byte = ' ';  // code page 437
  CellColours colours;
};

// Rows top to bottom; a row holds the cells up to the last one written, the
// rest of it is blank in the default colours.
struct ScreenGrid {
  std::vector<std::vector<Cell>> rows;
};

ScreenGrid interpretAnsi(const std::vector<AnsiToken>& tokens);

// Neighbouring cells of a row with the same colours.
struct TextRun {
  CellColours colours;
  std::string text;  // code page 437

  bool operator==(const TextRun&) const = default;
};

// Each row of grid as runs, without the blanks in the default colours at
// its end.
std::vector<std::vector<TextRun>> rowRuns(const ScreenGrid& grid);

}  // namespace callroll
