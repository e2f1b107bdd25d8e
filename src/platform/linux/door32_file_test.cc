#include "platform/linux/door32_file.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/temp_dir.h"

namespace callroll {
namespace {

using Kind = CallerLine::Kind;
using namespace std::string_literals;

constexpr CallerLine kBoard{};
constexpr CallerLine kUnopened{Kind::Unopened};

TEST(Door32File, TheFirstTwoLinesNameTheLine) {
  const struct {
    const char* name;
    std::string bytes;
    CallerLine line;
  } cases[] = {
      {"telnet, CR LF", "2\r\n5\r\nSynchronet\r\n", {Kind::Socket, 5}},
      {"telnet, LF", "2\n7\nMaximus\n", {Kind::Socket, 7}},
      {"telnet, CR", "2\r9\rMagicka\r", {Kind::Socket, 9}},
      {"handle 0", "2\n0\n", {Kind::Socket, 0}},
      {"no line end after the handle", "2\n12", {Kind::Socket, 12}},
      {"blanks around the values", " 2 \n  5  \n", {Kind::Socket, 5}},
      {"serial", "1\r\n4\r\n", {Kind::Device, 4}},
      {"local", "0\r\n-1\r\n", kBoard},
      {"local, a socket number anyway", "0\r\n6\r\n", kBoard},
      {"local, nothing more", "0", kBoard},
      {"empty", "", kUnopened},
      {"only the end-of-file mark", "\x1a", kUnopened},
      {"no handle", "2\r\n", kUnopened},
      {"empty handle", "2\r\n\r\n", kUnopened},
      {"handle -1", "2\r\n-1\r\n", kUnopened},
      {"handle -0", "2\r\n-0\r\n", kUnopened},
      {"handle +5", "2\r\n+5\r\n", kUnopened},
      {"handle not a number", "2\r\nfive\r\n", kUnopened},
      {"handle with a tail", "2\r\n5x\r\n", kUnopened},
      {"handle too large", "2\r\n99999999999\r\n", kUnopened},
      {"unknown comm type", "3\r\n5\r\n", kUnopened},
      {"comm type not a number", "telnet\r\n5\r\n", kUnopened},
      {"empty comm type", "\r\n5\r\n", kUnopened},
      {"a NUL is dropped",
       "2\r\n1\x00"
       "3\r\n"s,
       {Kind::Socket, 13}},
  };
  for (const auto& [name, bytes, line] : cases) {
    EXPECT_EQ(line, callerLineFromDoor32(bytes)) << name;
  }
}

TEST(Door32File, AFileThatCannotBeReadLeavesTheLineUnopened) {
  testkit::ScopedTempDir dir;
  std::ofstream(dir.file("DOOR32.SYS"), std::ios::binary) << "2\n5\n";
  EXPECT_EQ((CallerLine{Kind::Socket, 5}), readDoor32File(dir.file("DOOR32.SYS")));
  EXPECT_EQ(kUnopened, readDoor32File(dir.file("door32.sys")));
  EXPECT_EQ(kUnopened, readDoor32File(dir.path()));
  EXPECT_EQ(kUnopened, readDoor32File(""));
}

}  // namespace
}  // namespace callroll
