#pragma once

// What a caller's 80-column ANSI screen holds after a bulletin has been
// sent to it, as a grid of cells. The screen grows downwards instead of
// scrolling, so the whole list stays on the grid. A clear (ESC[2J or FF)
// empties it and homes the cursor; the 81st character of a line wraps to the
// next one; CR, LF, ESC[s and ESC[u move the cursor.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace callroll {

inline constexpr std::size_t kScreenColumns = 80;

// The colours of a cell in ANSI numbering (0 black, 1 red, ... 7 white);
// bright is SGR 1, which brightens the foreground only.
struct CellColours {
  std::uint8_t foreground = 7;
  std::uint8_t background = 0;
  bool bright = false;

  bool operator==(const CellColours&) const = default;
};

// Neighbouring cells of a row with the same colours.
struct TextRun {
  CellColours colours;
  std::string_view text;  // code page 437, lying in the grid

  bool operator==(const TextRun&) const = default;
};

// Rows top to bottom; a row holds the cells up to the last one written, the
// rest of it is blank in the default colours. The cells lie row after row,
// kScreenColumns to a row, a byte of code page 437 and a byte of colours
// each, so that a list of thousands of lines takes little room.
class ScreenGrid {
 public:
  std::size_t rowCount() const { return rowLengths_.size(); }

  // Row row as runs, without the blanks in the default colours at its end;
  // valid until the grid changes.
  std::vector<TextRun> rowRuns(std::size_t row) const;

  // Puts bytes in the cells from column on in row, all in colours, the rows
  // above it added empty; column + bytes.size() is at most kScreenColumns.
  void write(std::size_t row, std::size_t column, std::string_view bytes, CellColours colours);
  // No rows.
  void clear();
  // Room for rows rows, so that a grid that grows to them is never moved.
  void reserve(std::size_t rows);

 private:
  std::string bytes_;                     // code page 437
  std::vector<std::uint8_t> colours_;     // each cell's colours packed in a byte
  std::vector<std::uint8_t> rowLengths_;  // the cells written in each row
};

// The screen once bulletin has been sent to it.
ScreenGrid interpretAnsi(std::string_view bulletin);

}  // namespace callroll
