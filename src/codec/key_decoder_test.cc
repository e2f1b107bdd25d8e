#include "codec/key_decoder.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "support/bytes.h"

namespace callroll {
namespace {

using testkit::byte;

const std::string kEsc(testkit::kEsc);

std::string extended(int scanCode) { return std::string{'\0', static_cast<char>(scanCode)}; }

// Feeds each chunk as one read and takes the keys it completes; after the
// last chunk the terminal sends nothing more, so a waiting sequence times out.
std::vector<std::string> keysOf(std::initializer_list<std::string> chunks) {
  KeyDecoder decoder;
  std::vector<std::string> keys;
  for (const std::string& chunk : chunks) {
    decoder.feed(chunk);
    for (std::string key = decoder.nextKey(); !key.empty(); key = decoder.nextKey()) {
      keys.push_back(key);
    }
  }
  while (decoder.waitingForMore()) keys.push_back(decoder.sequenceTimedOut());
  for (std::string key = decoder.nextKey(); !key.empty(); key = decoder.nextKey()) {
    keys.push_back(key);
  }
  return keys;
}

struct KeyRow {
  const char* name;
  std::initializer_list<std::string> chunks;
  std::vector<std::string> keys;
};

// The keys tmux sends, as recorded from it.
TEST(KeyDecoder, KeysAsTmuxSendsThem) {
  const KeyRow rows[] = {
      {"Up", {kEsc + "[A"}, {extended(0x48)}},
      {"Down", {kEsc + "[B"}, {extended(0x50)}},
      {"Left", {kEsc + "[D"}, {extended(0x4B)}},
      {"Right", {kEsc + "[C"}, {extended(0x4D)}},
      {"Home", {kEsc + "[1~"}, {extended(0x47)}},
      {"End", {kEsc + "[4~"}, {extended(0x4F)}},
      {"PageUp", {kEsc + "[5~"}, {extended(0x49)}},
      {"PageDown", {kEsc + "[6~"}, {extended(0x51)}},
      {"Insert", {kEsc + "[2~"}, {extended(0x52)}},
      {"Delete", {kEsc + "[3~"}, {extended(0x53)}},
      {"F1", {kEsc + "OP"}, {extended(0x3B)}},
      {"F4", {kEsc + "OS"}, {extended(0x3E)}},
      {"F5", {kEsc + "[15~"}, {extended(0x3F)}},
      {"F10", {kEsc + "[21~"}, {extended(0x44)}},
      {"F12", {kEsc + "[24~"}, {extended(0x86)}},
      {"Escape", {kEsc}, {byte(27)}},
      {"s", {"s"}, {"s"}},
      {"Ctrl-C", {byte(3)}, {byte(3)}},
  };
  for (const KeyRow& row : rows) EXPECT_EQ(row.keys, keysOf(row.chunks)) << row.name;
}

// Other terminals' spellings of the same keys.
TEST(KeyDecoder, OtherTerminalsSequences) {
  const KeyRow rows[] = {
      {"SS3 Up (application cursor)", {kEsc + "OA"}, {extended(0x48)}},
      {"SS3 Down", {kEsc + "OB"}, {extended(0x50)}},
      {"SS3 Right", {kEsc + "OC"}, {extended(0x4D)}},
      {"SS3 Left", {kEsc + "OD"}, {extended(0x4B)}},
      {"SS3 Home", {kEsc + "OH"}, {extended(0x47)}},
      {"SS3 End", {kEsc + "OF"}, {extended(0x4F)}},
      {"CSI Home", {kEsc + "[H"}, {extended(0x47)}},
      {"CSI End", {kEsc + "[F"}, {extended(0x4F)}},
      {"rxvt Home", {kEsc + "[7~"}, {extended(0x47)}},
      {"rxvt End", {kEsc + "[8~"}, {extended(0x4F)}},
      {"VT220 F1", {kEsc + "[11~"}, {extended(0x3B)}},
      {"VT220 F2", {kEsc + "[12~"}, {extended(0x3C)}},
      {"VT220 F3", {kEsc + "[13~"}, {extended(0x3D)}},
      {"VT220 F4", {kEsc + "[14~"}, {extended(0x3E)}},
      {"F6", {kEsc + "[17~"}, {extended(0x40)}},
      {"F7", {kEsc + "[18~"}, {extended(0x41)}},
      {"F8", {kEsc + "[19~"}, {extended(0x42)}},
      {"F9", {kEsc + "[20~"}, {extended(0x43)}},
      {"F11", {kEsc + "[23~"}, {extended(0x85)}},
      {"Linux console F1", {kEsc + "[[A"}, {extended(0x3B)}},
      {"Linux console F3", {kEsc + "[[C"}, {extended(0x3D)}},
      {"Linux console F5", {kEsc + "[[E"}, {extended(0x3F)}},
      {"Ctrl-Up", {kEsc + "[1;5A"}, {extended(0x48)}},
      {"Shift-F1", {kEsc + "[1;2P"}, {extended(0x3B)}},
      {"Ctrl-PageDown", {kEsc + "[6;5~"}, {extended(0x51)}},
      {"Shift-Tab, unknown", {kEsc + "[Z"}, {extended(0)}},
      {"CSI 25~, unknown", {kEsc + "[25~"}, {extended(0)}},
      {"private parameter, unknown", {kEsc + "[?1~"}, {extended(0)}},
      {"intermediate byte, unknown", {kEsc + "[1 A"}, {extended(0)}},
      {"keypad Enter (SS3 M), unknown", {kEsc + "OM"}, {extended(0)}},
  };
  for (const KeyRow& row : rows) EXPECT_EQ(row.keys, keysOf(row.chunks)) << row.name;
}

TEST(KeyDecoder, SequencesSplitOverReadsAndMixedWithKeys) {
  const KeyRow rows[] = {
      {"F4 in two reads", {kEsc + "O", "S"}, {extended(0x3E)}},
      {"F4 byte by byte", {kEsc, "O", "S"}, {extended(0x3E)}},
      {"F5 in two reads", {kEsc + "[1", "5~"}, {extended(0x3F)}},
      {"Linux F2 in two reads", {kEsc + "[", "[B"}, {extended(0x3C)}},
      {"F4 then S", {kEsc + "OSS"}, {extended(0x3E), "S"}},
      {"keys around Up", {"a" + kEsc + "[Ab"}, {"a", extended(0x48), "b"}},
      {"two sequences in one read", {kEsc + "[B" + kEsc + "OP"}, {extended(0x50), extended(0x3B)}},
      {"Enter is CR", {"\r"}, {"\r"}},
  };
  for (const KeyRow& row : rows) EXPECT_EQ(row.keys, keysOf(row.chunks)) << row.name;
}

// A leftover LF or NUL of Enter must not answer the next prompt.
TEST(KeyDecoder, EnterInEveryFormIsOneKey) {
  const KeyRow rows[] = {
      {"CR LF", {"\r\n"}, {"\r"}},
      {"CR NUL", {std::string("\r\0", 2)}, {"\r"}},
      {"CR, then LF in the next read", {"\r", "\n"}, {"\r"}},
      {"CR LF twice", {"\r\n\r\n"}, {"\r", "\r"}},
      {"CR CR", {"\r\r"}, {"\r", "\r"}},
      {"CR then S", {"\rS"}, {"\r", "S"}},
      {"CR then Up", {"\r" + kEsc + "[A"}, {"\r", extended(0x48)}},
      {"LF alone stays a key", {"\n"}, {"\n"}},
      {"LF CR LF", {"\n\r\n"}, {"\n", "\r"}},
  };
  for (const KeyRow& row : rows) EXPECT_EQ(row.keys, keysOf(row.chunks)) << row.name;
}

TEST(KeyDecoder, EscapeOnItsOwnAndSequencesCutShort) {
  const KeyRow rows[] = {
      {"ESC then a letter", {kEsc + "x"}, {byte(27), "x"}},
      {"ESC then S", {kEsc + "S"}, {byte(27), "S"}},
      {"ESC ESC then Up", {kEsc + kEsc + "[A"}, {byte(27), extended(0x48)}},
      {"ESC, nothing more", {kEsc}, {byte(27)}},
      {"ESC [ timed out", {kEsc + "["}, {extended(0)}},
      {"ESC O timed out", {kEsc + "O"}, {extended(0)}},
      {"ESC [ 1 timed out", {kEsc + "[1"}, {extended(0)}},
      {"CSI broken by Ctrl-C", {kEsc + "[1" + byte(3)}, {extended(0), byte(3)}},
      {"SS3 broken by CR", {kEsc + "O\r"}, {extended(0), "\r"}},
      {"ESC [ [ before no F key", {kEsc + "[[Z"}, {extended(0), "Z"}},
  };
  for (const KeyRow& row : rows) EXPECT_EQ(row.keys, keysOf(row.chunks)) << row.name;
}

TEST(KeyDecoder, WaitsForTheRestOfASequence) {
  KeyDecoder decoder;
  EXPECT_FALSE(decoder.waitingForMore());
  decoder.feed(kEsc + "O");
  EXPECT_EQ("", decoder.nextKey());
  EXPECT_TRUE(decoder.waitingForMore());
  decoder.feed("S");
  EXPECT_FALSE(decoder.waitingForMore());
  EXPECT_EQ(extended(0x3E), decoder.nextKey());
  EXPECT_EQ("", decoder.nextKey());
  EXPECT_EQ("", decoder.sequenceTimedOut());
}

// Endless parameter bytes must not be held without bound.
TEST(KeyDecoder, OverlongSequenceEndsAsUnknownKey) {
  KeyDecoder decoder;
  decoder.feed(kEsc + "[" + std::string(200, '1'));
  EXPECT_EQ(extended(0), decoder.nextKey());
  EXPECT_EQ("1", decoder.nextKey());
}

TEST(KeyDecoder, ClearDropsHeldBytes) {
  KeyDecoder decoder;
  decoder.feed("ab" + kEsc + "[");
  decoder.clear();
  EXPECT_FALSE(decoder.waitingForMore());
  EXPECT_EQ("", decoder.nextKey());
}

}  // namespace
}  // namespace callroll
