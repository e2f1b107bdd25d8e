#include "viewer/screen_grid.h"

#include <gtest/gtest.h>

#include <string>

#include "support/bytes.h"

namespace callroll {
namespace {

using testkit::byte;
using testkit::kEsc;
using testkit::sgr;

constexpr CellColours kDefault{};
constexpr CellColours kBrightMagenta{5, 0, true};
constexpr CellColours kCyan{6, 0, false};

// Each row's runs, their text copied out of the grid.
struct OwnedRun {
  CellColours colours;
  std::string text;
  bool operator==(const OwnedRun&) const = default;
};

std::vector<std::vector<OwnedRun>> runsOf(const std::string& bytes) {
  const ScreenGrid grid = interpretAnsi(bytes);
  std::vector<std::vector<OwnedRun>> rows;
  for (std::size_t row = 0; row < grid.rowCount(); ++row) {
    std::vector<OwnedRun> runs;
    for (const TextRun& run : grid.rowRuns(row))
      runs.push_back({run.colours, std::string(run.text)});
    rows.push_back(runs);
  }
  return rows;
}

// The rows' characters, one string per row, colours left out.
std::vector<std::string> textOf(const std::string& bytes) {
  std::vector<std::string> rows;
  for (const auto& runs : runsOf(bytes)) {
    std::string text;
    for (const OwnedRun& run : runs) text += run.text;
    rows.push_back(text);
  }
  return rows;
}

using Rows = std::vector<std::string>;

TEST(ScreenGrid, CursorMovesAsOnACallersScreen) {
  const std::string esc(kEsc);
  struct Row {
    const char* name;
    std::string bytes;
    Rows rows;
  };
  const Row rows[] = {
      {"lines", "AB\r\nC\r\n", {"AB", "C"}},
      {"lone LF keeps the column", "AB\nC", {"AB", "  C"}},
      {"CR overwrites", "ABC\rx", {"xBC"}},
      {"empty lines stay", "A\r\n\r\nB", {"A", "", "B"}},
      // The control code line's blanks overwrite the head code.
      {"head code hidden",
       esc + "[2J" + esc + "[s{NS" + esc + "[u" + std::string(11, ' ') + "\r\nT",
       {"", "T"}},
      {"clear empties the screen", "old\r\nold" + esc + "[2Jnew", {"new"}},
      {"FF clears too", "old\r\n" + byte(12) + "new", {"new"}},
      {"restore without save homes", "AB\r\nCD" + esc + "[ux", {"xB", "CD"}},
      {"80 characters fill a line", std::string(80, 'a') + "\r\nb", {std::string(80, 'a'), "b"}},
      {"the 81st wraps", std::string(81, 'a'), {std::string(80, 'a'), "a"}},
  };
  for (const Row& row : rows) EXPECT_EQ(row.rows, textOf(row.bytes)) << row.name;
}

TEST(ScreenGrid, ColoursFollowTheGraphicsSequences) {
  const std::vector<std::vector<OwnedRun>> expected = {
      {{kDefault, "a"}, {kBrightMagenta, "ALICE"}, {kCyan, "|"}},
      // The colour in force carries over to the next line, as in the bulletin.
      {{kCyan, "b"}, {{0, 7, false}, "Head"}, {{7, 7, false}, "x"}, {kDefault, "c"}},
  };
  EXPECT_EQ(expected, runsOf("a" + sgr(1, 35) + "ALICE" + sgr(0, 36) + "|\r\nb" + sgr(30, 47) +
                             "Head" + sgr(37) + "x" + sgr(0) + "c"));
}

TEST(ScreenGrid, BrightStaysUntilReset) {
  const std::vector<std::vector<OwnedRun>> expected = {
      {{{4, 0, true}, "a"}, {{2, 0, true}, "b"}, {kDefault, "c"}},
  };
  EXPECT_EQ(expected, runsOf(sgr(1, 34) + "a" + sgr(32) + "b" + sgr(0) + "c"));
}

TEST(ScreenGrid, TrailingBlanksGoOnlyInTheDefaultColours) {
  const std::vector<std::vector<OwnedRun>> expected = {
      {{kDefault, "a"}},
      {{kDefault, "b "}, {{0, 7, false}, "  "}},
  };
  EXPECT_EQ(expected, runsOf("a   \r\nb " + sgr(30, 47) + "  " + sgr(0) + "   "));
}

}  // namespace
}  // namespace callroll
