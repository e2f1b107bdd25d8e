#include "viewer/ansi_scanner.h"

#include <gtest/gtest.h>

#include <string>

#include "support/bytes.h"

namespace callroll {
namespace {

using testkit::byte;
using testkit::kEsc;
using testkit::sgr;

// The tokens of bytes in a short notation: text(...), sgr(1;35), cr, lf,
// ff, clear, save, restore, separated by blanks; neighbouring texts as one.
class Described final : public AnsiTokenSink {
 public:
  explicit Described(const std::string& bytes) { scanAnsi(bytes, *this); }
  std::string text() const { return text_ + (inText_ ? ")" : ""); }

 private:
  void take(const AnsiToken& token) override {
    if (token.kind == AnsiTokenKind::Text && inText_) {
      text_ += token.text;
      return;
    }
    if (inText_) text_ += ")";
    inText_ = token.kind == AnsiTokenKind::Text;
    if (!text_.empty()) text_ += ' ';
    switch (token.kind) {
      case AnsiTokenKind::Text:
        text_ += "text(" + std::string(token.text);
        break;
      case AnsiTokenKind::CarriageReturn:
        text_ += "cr";
        break;
      case AnsiTokenKind::LineFeed:
        text_ += "lf";
        break;
      case AnsiTokenKind::FormFeed:
        text_ += "ff";
        break;
      case AnsiTokenKind::SetGraphics: {
        std::string parameters;
        token.parameters.forEach([&](int value) {
          parameters += (parameters.empty() ? "" : ";") + std::to_string(value);
        });
        text_ += "sgr(" + parameters + ")";
        break;
      }
      case AnsiTokenKind::ClearScreen:
        text_ += "clear";
        break;
      case AnsiTokenKind::SaveCursor:
        text_ += "save";
        break;
      case AnsiTokenKind::RestoreCursor:
        text_ += "restore";
        break;
    }
  }

  std::string text_;
  bool inText_ = false;
};

std::string describe(const std::string& bytes) { return Described(bytes).text(); }

struct ScanRow {
  std::string bytes;
  std::string tokens;
};

TEST(ScanAnsi, SequencesOfTheSubset) {
  const std::string esc(kEsc);
  const ScanRow rows[] = {
      {esc + "[2J" + esc + "[s{NS" + esc + "[u  ", "clear save text({NS) restore text(  )"},
      {sgr(1, 37, 40) + " /", "sgr(1;37;40) text( /)"},
      {sgr(30, 47) + "A" + sgr(0, 40), "sgr(30;47) text(A) sgr(0;40)"},
      {sgr(1, 35) + "ALICE" + sgr(0), "sgr(1;35) text(ALICE) sgr(0)"},
      {esc + "[m", "sgr(0)"},
      {esc + "[;1m", "sgr(0;1)"},
      {esc + "[01;034m", "sgr(1;34)"},
      {"A\r\nB\f", "text(A) cr lf text(B) ff"},
      {byte(201) + byte(205) + byte(187), "text(" + byte(201) + byte(205) + byte(187) + ")"},
  };
  for (const ScanRow& row : rows) {
    EXPECT_EQ(row.tokens, describe(row.bytes)) << ::testing::PrintToString(row.bytes);
  }
}

TEST(ScanAnsi, AnythingElseIsDrawnNeverActedOn) {
  const std::string esc(kEsc);
  const ScanRow rows[] = {
      {esc + "[5m", "text(^[[5m)"},                        // blink: outside the subset
      {esc + "[1;38m", "text(^[[1;38m)"},                  // one parameter outside spoils it
      {esc + "[1000m", "text(^[[1000m)"},                  // too many digits
      {esc + "[2K" + "x", "text(^[[2Kx)"},                 // erase line
      {esc + "]0;title" + byte(7), "text(^[]0;title^G)"},  // a terminal's title
      {esc + "[1;35", "text(^[[1;35)"},                    // cut off at the end
      {"A" + esc, "text(A^[)"},
      {esc + esc + "[0m", "text(^[) sgr(0)"},
      {byte(8) + byte(9), "text(^H^I)"},
      // Bytes a DOS screen draws as glyphs stay for the glyph.
      {byte(2) + byte(5) + byte(16) + byte(127),
       "text(" + byte(2) + byte(5) + byte(16) + byte(127) + ")"},
  };
  for (const ScanRow& row : rows) {
    EXPECT_EQ(row.tokens, describe(row.bytes)) << ::testing::PrintToString(row.bytes);
  }
}

TEST(CaretNotation, ControlBytes) {
  EXPECT_EQ("^@", caretNotation(0));
  EXPECT_EQ("^B", caretNotation(2));
  EXPECT_EQ("^L", caretNotation(12));
  EXPECT_EQ("^[", caretNotation(27));
  EXPECT_EQ("^_", caretNotation(31));
  EXPECT_EQ("^?", caretNotation(127));
}

}  // namespace
}  // namespace callroll
