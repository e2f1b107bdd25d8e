#include "run/command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace callroll {
namespace {

using Action = CommandLine::Action;

CommandLine parse(std::vector<std::string_view> arguments) { return parseCommandLine(arguments); }

CommandLine socketOn(int descriptor) {
  CommandLine line;
  line.socketDescriptor = descriptor;
  return line;
}

CommandLine door32At(std::string path) {
  CommandLine line;
  line.door32Path = std::move(path);
  return line;
}

CommandLine connectTo(std::string host, int port) {
  CommandLine line;
  line.connectTarget = ConnectTarget{std::move(host), port};
  return line;
}

CommandLine checkOf(std::optional<std::string> directory) {
  CommandLine line;
  line.action = Action::Check;
  line.boardDirectory = std::move(directory);
  return line;
}

// --check with one field of the rest set.
template <typename Field, typename Value>
CommandLine checkWith(Field CommandLine::*field, Value value) {
  CommandLine line = checkOf(std::nullopt);
  line.*field = std::move(value);
  return line;
}

CommandLine with(CommandLine line, std::optional<std::string> directory,
                 std::optional<std::string> drop) {
  line.boardDirectory = std::move(directory);
  line.dropPath = std::move(drop);
  return line;
}

CommandLine runIn(std::optional<std::string> directory, std::optional<std::string> drop) {
  return with(CommandLine{}, std::move(directory), std::move(drop));
}

CommandLine only(Action action) {
  CommandLine line;
  line.action = action;
  return line;
}

TEST(CommandLineParse, AcceptedFormsGiveTheirLine) {
  const struct {
    std::vector<std::string_view> arguments;
    CommandLine expected;
  } cases[] = {
      {{}, CommandLine{}},
      {{"--socket=5"}, socketOn(5)},
      {{"--socket", "5"}, socketOn(5)},
      {{"-s", "0"}, socketOn(0)},
      {{"-s7"}, socketOn(7)},
      {{"--socket=2147483647"}, socketOn(2147483647)},
      {{"--socket=3", "--socket=4"}, socketOn(4)},
      {{"--connect=2001"}, connectTo("127.0.0.1", 2001)},
      {{"--connect", "65535"}, connectTo("127.0.0.1", 65535)},
      {{"--connect=10.0.0.5:23"}, connectTo("10.0.0.5", 23)},
      {{"--connect=[::1]:1"}, connectTo("::1", 1)},
      {{"--handle"},
       [] {
         CommandLine line;
         line.useHandle = true;
         return line;
       }()},
      {{"--door32=/sbbs/node1/DOOR32.SYS"}, door32At("/sbbs/node1/DOOR32.SYS")},
      {{"--door32", "door32.sys"}, door32At("door32.sys")},
      {{"--door32=a=b"}, door32At("a=b")},
      {{"--check"}, checkOf(std::nullopt)},
      {{"--check", "--dir=/srv/bbs/node1"}, checkOf("/srv/bbs/node1")},
      {{"--dir", "board", "--check"}, checkOf("board")},
      {{"--check", "--version"}, only(Action::Version)},
      {{"--check", "--drop=saved/DOOR.SYS"},
       checkWith(&CommandLine::dropPath, std::optional<std::string>("saved/DOOR.SYS"))},
      {{"--check", "--socket=3"}, checkWith(&CommandLine::socketDescriptor, std::optional<int>(3))},
      {{"--door32", "DOOR32.SYS", "--check"},
       checkWith(&CommandLine::door32Path, std::optional<std::string>("DOOR32.SYS"))},
      {{"--dir=/srv/bbs/node1"}, runIn("/srv/bbs/node1", std::nullopt)},
      {{"--drop", "/tmp/node1/door.sys"}, runIn(std::nullopt, "/tmp/node1/door.sys")},
      {{"--drop=door.sys", "--dir", "node1"}, runIn("node1", "door.sys")},
      {{"--socket=3", "--dir=node1", "--drop=/tmp/door.sys"},
       with(socketOn(3), "node1", "/tmp/door.sys")},
      {{"--door32=d32", "--drop=d"}, with(door32At("d32"), std::nullopt, "d")},
      // A board that opens a port for the door to connect back to writes
      // a DOOR32.SYS that names no descriptor: the socket names the line.
      {{"--socket=3", "--door32=d32"},
       [] {
         CommandLine line = socketOn(3);
         line.door32Path = "d32";
         return line;
       }()},
      {{"--help"}, only(Action::Help)},
      {{"-h"}, only(Action::Help)},
      {{"--version"}, only(Action::Version)},
      {{"--version", "--help"}, only(Action::Help)},
      {{"--help", "--version"}, only(Action::Help)},
      {{"--bogus", "--help"}, only(Action::Help)},
      {{"--socket=x", "--version"}, only(Action::Version)},
  };
  for (const auto& [arguments, expected] : cases) {
    const CommandLine line = parse(arguments);
    EXPECT_EQ(expected, line) << (arguments.empty() ? "(none)" : arguments.front()) << ": "
                              << line.error;
  }
}

TEST(CommandLineParse, FaultsGiveUsageNamingTheFirstFault) {
  const struct {
    std::vector<std::string_view> arguments;
    std::string_view error;
  } cases[] = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"-x"}, "unknown option '-x'"},
      {{"-"}, "unexpected argument '-'"},
      {{"DOOR.SYS"}, "unexpected argument 'DOOR.SYS'"},
      {{"--socket"}, "option '--socket' needs a value"},
      {{"-s"}, "option '-s' needs a value"},
      {{"--socket="}, "bad value '' for '--socket='"},
      {{"--socket=-1"}, "bad value '-1' for '--socket=-1'"},
      {{"--socket=-0"}, "bad value '-0' for '--socket=-0'"},
      {{"--socket=+3"}, "bad value '+3' for '--socket=+3'"},
      {{"--socket= 3"}, "bad value ' 3' for '--socket= 3'"},
      {{"--socket=3x"}, "bad value '3x' for '--socket=3x'"},
      {{"--socket=2147483648"}, "bad value '2147483648' for '--socket=2147483648'"},
      {{"-s", "five"}, "bad value 'five' for '-s'"},
      {{"--door32="}, "bad value '' for '--door32='"},
      {{"--connect=0"}, "bad value '0' for '--connect=0'"},
      {{"--connect=65536"}, "bad value '65536' for '--connect=65536'"},
      {{"--connect=:2001"}, "bad value ':2001' for '--connect=:2001'"},
      {{"--connect=[]:2001"}, "bad value '[]:2001' for '--connect=[]:2001'"},
      {{"--connect=host:"}, "bad value 'host:' for '--connect=host:'"},
      {{"--connect=telnet"}, "bad value 'telnet' for '--connect=telnet'"},
      {{"--connect=bbs.example:23"}, "bad value 'bbs.example:23' for '--connect=bbs.example:23'"},
      {{"--connect=localhost:23"}, "bad value 'localhost:23' for '--connect=localhost:23'"},
      {{"--connect=::1:23"}, "bad value '::1:23' for '--connect=::1:23'"},
      {{"--handle=yes"}, "option '--handle=yes' takes no value"},
      {{"--door32"}, "option '--door32' needs a value"},
      {{"--dir="}, "bad value '' for '--dir='"},
      {{"--check", "--dir="}, "bad value '' for '--dir='"},
      {{"--check", "--drop="}, "bad value '' for '--drop='"},
      {{"--drop="}, "bad value '' for '--drop='"},
      {{"--drop"}, "option '--drop' needs a value"},
      {{"--check", "--bogus"}, "unknown option '--bogus'"},
      {{"--help=yes"}, "option '--help=yes' takes no value"},
      {{"--bogus", "--socket=x"}, "unknown option '--bogus'"},
  };
  for (const auto& [arguments, error] : cases) {
    const CommandLine line = parse(arguments);
    EXPECT_EQ(Action::Usage, line.action) << arguments.front();
    EXPECT_EQ(error, line.error) << arguments.front();
    EXPECT_FALSE(line.socketDescriptor || line.door32Path || line.boardDirectory || line.dropPath)
        << arguments.front();
  }
}

TEST(CommandLineText, UsageListsEveryOptionAndVersionIsOneLine) {
  const std::string usage = usageText();
  for (const std::string_view option :
       {"  -s, --socket=N ", "      --connect=[HOST:]PORT ", "      --handle ",
        "      --door32=PATH ", "      --dir=PATH ", "      --drop=PATH ", "  -h, --help ",
        "      --version "}) {
    EXPECT_NE(std::string::npos, usage.find(option)) << option;
  }
  EXPECT_TRUE(usage.ends_with("\n"));
  const std::string version = versionText();
  EXPECT_TRUE(version.starts_with("callroll ")) << version;
  EXPECT_EQ(1, std::count(version.begin(), version.end(), '\n'));
  EXPECT_TRUE(version.ends_with("\n"));
}

}  // namespace
}  // namespace callroll
