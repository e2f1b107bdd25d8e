#include "core/cp437_utf8.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

#include "support/bytes.h"

namespace callroll {
namespace {

using testkit::byte;
using testkit::bytesEqual;
using testkit::kEsc;
using testkit::sgr;

struct CharacterRow {
  int byte;
  const char* utf8;
};

TEST(Cp437ToUtf8, FrameAndListCharacters) {
  // The bulletin's frame and column rule, then letters and blocks of the upper half.
  const CharacterRow rows[] = {
      {201, "╔"}, {205, "═"}, {187, "╗"}, {186, "║"},      {199, "╟"}, {196, "─"},
      {182, "╢"}, {200, "╚"}, {188, "╝"}, {179, "│"},      {128, "Ç"}, {176, "░"},
      {219, "█"}, {225, "ß"}, {254, "■"}, {255, "\u00A0"},
  };
  for (const CharacterRow& row : rows) {
    EXPECT_TRUE(bytesEqual(row.utf8, cp437ToUtf8(byte(row.byte), false))) << "byte " << row.byte;
    EXPECT_TRUE(bytesEqual(row.utf8, cp437ToUtf8(byte(row.byte), true))) << "byte " << row.byte;
  }
}

TEST(Cp437ToUtf8, ControlGlyphsOnlyWhenAsked) {
  const CharacterRow rows[] = {
      {24, "↑"}, {30, "▲"}, {1, "☺"}, {14, "♫"}, {26, "→"}, {31, "▼"}, {127, "⌂"}, {0, " "},
  };
  for (const CharacterRow& row : rows) {
    EXPECT_TRUE(bytesEqual(row.utf8, cp437ToUtf8(byte(row.byte), true))) << "byte " << row.byte;
    EXPECT_TRUE(bytesEqual(byte(row.byte), cp437ToUtf8(byte(row.byte), false)))
        << "byte " << row.byte;
  }
}

TEST(Cp437ToUtf8, ControlsTheScreenActsOnPassUnchanged) {
  const std::string acted = "\a\b\t\n\f\r" + std::string(kEsc);
  EXPECT_TRUE(bytesEqual(acted, cp437ToUtf8(acted, true)));
  for (char c : acted) EXPECT_TRUE(actedOnByDosScreen(static_cast<unsigned char>(c)));
  EXPECT_FALSE(actedOnByDosScreen(24));
  EXPECT_FALSE(actedOnByDosScreen(0));
}

TEST(Cp437ToUtf8, EscapeSequencesAndAsciiPassUnchanged) {
  const std::string bytes = sgr(1, 34) + byte(201) + std::string(kEsc) + "[2J" + "Callers " +
                            byte(24) + std::string(kEsc) + "[0m\r\n";
  const std::string expected = sgr(1, 34) + "╔" + std::string(kEsc) + "[2J" + "Callers " + "↑" +
                               std::string(kEsc) + "[0m\r\n";
  EXPECT_TRUE(bytesEqual(expected, cp437ToUtf8(bytes, true)));
}

// The C library's own IBM437 table is an independent witness for the upper half.
TEST(Cp437ToUtf8, UpperHalfAgreesWithTheCLibrary) {
  iconv_t converter = iconv_open("UTF-8", "IBM437");
  if (converter == reinterpret_cast<iconv_t>(-1)) GTEST_SKIP() << "no IBM437 converter here";
  for (int value = 128; value < 256; ++value) {
    char in = static_cast<char>(value);
    char out[8] = {};
    char* inPointer = &in;
    char* outPointer = out;
    std::size_t inLeft = 1;
    std::size_t outLeft = sizeof out;
    ASSERT_NE(iconv(converter, &inPointer, &inLeft, &outPointer, &outLeft),
              static_cast<size_t>(-1));
    EXPECT_TRUE(bytesEqual(std::string(out, sizeof out - outLeft), cp437ToUtf8(byte(value), false)))
        << "byte " << value;
  }
  iconv_close(converter);
}

struct TextRow {
  std::string_view in;
  std::string out;
};

// Letters a caller types on a modern board, each the byte code page 437 gives it.
TEST(Cp437FromUtf8, CharactersCodePage437HoldsBecomeTheirBytes) {
  const TextRow rows[] = {
      {"\xC3\x89tienne", byte(144) + "tienne"},     // É
      {"M\xC3\xBCller", "M" + byte(129) + "ller"},  // ü
      {"Pe\xC3\xB1"
       "a",
       "Pe" + byte(164) + "a"},  // ñ
      {"Stra\xC3\x9F"
       "e",
       "Stra" + byte(225) + "e"},  // ß
      {"\xC2\xA3"
       "5",
       byte(156) + "5"},                                    // £
      {"\xE2\x95\x94\xE2\x95\x90", byte(201) + byte(205)},  // box corner and line
      {"\xCE\xA3\xE2\x88\x9E", byte(228) + byte(236)},      // Greek sigma, infinity
      {"\xC2\xA0", byte(255)},                              // no-break space
  };
  for (const TextRow& row : rows) EXPECT_TRUE(bytesEqual(row.out, cp437FromUtf8(row.in))) << row.in;
}

TEST(Cp437FromUtf8, CharactersItLacksBecomeQuestionMarks) {
  const TextRow rows[] = {
      {"\xC5\x81\xC3\xB3"
       "d\xC5\xBA",
       "?" + byte(162) + "d?"},            // Łódź
      {"\xE2\x82\xAC", "?"},               // euro sign
      {"\xE6\x9D\xB1\xE4\xBA\xAC", "??"},  // two CJK characters
      {"\xF0\x9F\x98\x80!", "?!"},         // an emoji, 4 bytes
      {"\xE2\x98\xBA", "?"},               // the smiley code page 437 draws for byte 1 is no text
  };
  for (const TextRow& row : rows) EXPECT_TRUE(bytesEqual(row.out, cp437FromUtf8(row.in))) << row.in;
}

// Anything that is not UTF-8 throughout is code page 437 as a DOS board wrote it.
TEST(Cp437FromUtf8, TextThatIsNotUtf8StaysAsItIs) {
  const std::string_view rows[] = {
      "M\x81ller",     // code page 437 ü: a stray continuation byte
      "\xC3",          // truncated at the end
      "\xC3"           // NOLINT(bugprone-suspicious-missing-comma): split so that A is no hex digit
      "A",             // lead byte without its continuation
      "\xE2\x95",      // three-byte form cut short
      "\xF0\x9F\x98",  // four-byte form cut short
      "\xC0\xAF",      // overlong '/'
      "\xC1\xBF",      // overlong two-byte form
      "\xE0\x80\xAF",  // overlong three-byte form
      "\xF0\x80\x80\xAF",          // overlong four-byte form
      "\xED\xA0\x80",              // a surrogate
      "\xF4\x90\x80\x80",          // past U+10FFFF
      "\xF5\x80\x80\x80",          // a lead byte UTF-8 never uses
      "\xFF\xFE",                  // neither
      "\xC3\xA9\x82",              // valid é followed by code page 437 é
      "\xC9\xCD\xBB",              // code page 437 box corner, line, corner
      "plain ASCII, \x1b[1m too",  // nothing beyond ASCII
  };
  for (const std::string_view row : rows) EXPECT_TRUE(bytesEqual(row, cp437FromUtf8(row)));
}

TEST(Cp437FromUtf8, RoundTripOfEveryUpperHalfByte) {
  std::string upperHalf;
  for (int value = 128; value < 256; ++value) upperHalf += byte(value);
  EXPECT_TRUE(bytesEqual(upperHalf, cp437FromUtf8(cp437ToUtf8(upperHalf, false))));
}

}  // namespace
}  // namespace callroll
