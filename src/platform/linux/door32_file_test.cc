#include "platform/linux/door32_file.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "core/run_failure.h"
#include "support/temp_dir.h"

namespace callroll {
namespace {

using Kind = CallerLine::Kind;
using namespace std::string_literals;

constexpr Door32Line kBoard{};

Door32Line unusable(int failure) { return {CallerLine{Kind::Unopened}, failure}; }

TEST(Door32File, TheFirstTwoLinesNameTheLineOrWhyNot) {
  const struct {
    const char* name;
    std::string bytes;
    Door32Line line;
  } cases[] = {
      {"telnet, CR LF", "2\r\n5\r\nSynchronet\r\n", {{Kind::Socket, 5}, kOk}},
      {"telnet, LF", "2\n7\nMaximus\n", {{Kind::Socket, 7}, kOk}},
      {"telnet, CR", "2\r9\rMagicka\r", {{Kind::Socket, 9}, kOk}},
      {"handle 0", "2\n0\n", {{Kind::Socket, 0}, kOk}},
      {"no line end after the handle", "2\n12", {{Kind::Socket, 12}}},
      {"blanks around the values", " 2 \n  5  \n", {{Kind::Socket, 5}, kOk}},
      {"serial", "1\r\n4\r\n", {{Kind::Device, 4}, kOk}},
      {"local", "0\r\n-1\r\n", kBoard},
      {"local, a socket number anyway", "0\r\n6\r\n", kBoard},
      {"local, nothing more", "0", kBoard},
      {"empty", "", unusable(kInputPastEndOfFile)},
      {"only the end-of-file mark", "\x1a", unusable(kInputPastEndOfFile)},
      {"no handle", "2\r\n", unusable(kInputPastEndOfFile)},
      {"empty handle", "2\r\n\r\n", unusable(kBadFileName)},
      {"handle -1", "2\r\n-1\r\n", unusable(kBadFileName)},
      {"handle -0", "2\r\n-0\r\n", unusable(kBadFileName)},
      {"handle +5", "2\r\n+5\r\n", unusable(kBadFileName)},
      {"handle not a number", "2\r\nfive\r\n", unusable(kBadFileName)},
      {"handle with a tail", "2\r\n5x\r\n", unusable(kBadFileName)},
      {"handle too large", "2\r\n99999999999\r\n", unusable(kBadFileName)},
      {"unknown comm type", "3\r\n5\r\n", unusable(kIllegalFunctionCall)},
      {"comm type not a number", "telnet\r\n5\r\n", unusable(kIllegalFunctionCall)},
      {"empty comm type", "\r\n5\r\n", unusable(kIllegalFunctionCall)},
      {"a NUL is dropped",
       "2\r\n1\x00"
       "3\r\n"s,
       {{Kind::Socket, 13}}},
  };
  for (const auto& [name, bytes, line] : cases) {
    EXPECT_EQ(line, callerLineFromDoor32(bytes)) << name;
  }
}

TEST(Door32File, AFileThatCannotBeReadGivesItsReadingsFailure) {
  testkit::ScopedTempDir dir;
  std::ofstream(dir.file("DOOR32.SYS"), std::ios::binary) << "2\n5\n";
  EXPECT_EQ((Door32Line{{Kind::Socket, 5}, kOk}), readDoor32File(dir.file("DOOR32.SYS")));
  EXPECT_EQ(unusable(kFileNotFound), readDoor32File(dir.file("door32.sys")));
  EXPECT_EQ(unusable(kPathNotFound), readDoor32File(dir.file("node9/DOOR32.SYS")));
  EXPECT_EQ(unusable(kPathFileAccessError), readDoor32File(dir.path()));
  EXPECT_EQ(unusable(kBadFileName), readDoor32File(""));
}

TEST(Door32File, AHandleNotOfTheKindNamedIsADeviceFault) {
  testkit::ScopedTempDir dir;
  int pair[2];
  ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM, 0, pair));
  const std::string socket = std::to_string(pair[0]);
  const struct {
    const char* name;
    std::string bytes;
    Door32Line line;
  } cases[] = {
      {"a connected socket", "2\n" + socket + "\n", {{Kind::Socket, pair[0]}}},
      {"a socket named as serial", "1\n" + socket + "\n", unusable(kDeviceIoError)},
      {"a descriptor not open", "2\n999\n", unusable(kDeviceIoError)},
      {"local", "0\n999\n", kBoard},
      {"comm type 3", "3\n" + socket + "\n", unusable(kIllegalFunctionCall)},
  };
  for (const auto& [name, bytes, line] : cases) {
    std::ofstream(dir.file("DOOR32.SYS"), std::ios::binary | std::ios::trunc) << bytes;
    EXPECT_EQ(line, usableDoor32Line(dir.file("DOOR32.SYS"))) << name;
  }
  close(pair[0]);
  close(pair[1]);
}

}  // namespace
}  // namespace callroll
