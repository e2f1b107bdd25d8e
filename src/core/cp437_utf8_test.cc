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

}  // namespace
}  // namespace callroll
