#include "bulletin/door32_caller.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace callroll {
namespace {

// A DOOR32.SYS of eleven lines as a socket board writes it, lines 1 to 11.
std::string door32(const std::vector<std::string>& lines, std::string_view lineEnd = "\r\n") {
  std::string file;
  for (const std::string& line : lines) file.append(line).append(lineEnd);
  return file;
}

const std::vector<std::string> kTelnetCaller = {
    "2", "7", "115200", "Example BBS 1.0", "12", "Alice Baker", "alice", "30", "60", "1", "3"};

// Every field, in order, so that a case compares in one assertion.
std::vector<std::string> fieldsOf(const CallerInfo& caller) {
  return {caller.portText,    caller.speedText,   caller.nodeText,     caller.lockedSpeedText,
          caller.name,        caller.place,       caller.levelText,    caller.graphicsText,
          caller.displayMode, caller.uploadsText, caller.downloadsText};
}

std::vector<std::string> fields(std::string port, std::string speed, std::string node,
                                std::string name, std::string level, std::string graphics) {
  name.resize(24, ' ');
  return {port, speed, node, speed, name, std::string(19, ' '), level, graphics, graphics, "", ""};
}

TEST(ParseDoor32Caller, TakesTheCallerFromTheLinesThatHoldThem) {
  auto with = [](std::size_t number, std::string text) {
    std::vector<std::string> lines = kTelnetCaller;
    lines[number - 1] = std::move(text);
    return door32(lines);
  };
  const std::string alice = "Alice Baker";
  const struct {
    const char* name;
    std::string bytes;
    std::vector<std::string> expected;
  } cases[] = {
      {"telnet", door32(kTelnetCaller), fields("COM1:", "115200", "3", alice, "30", "GR")},
      {"LF line ends", door32(kTelnetCaller, "\n"),
       fields("COM1:", "115200", "3", alice, "30", "GR")},
      {"local", with(1, "0"), fields("COM0:", "115200", "3", alice, "30", "GR")},
      {"serial", with(1, "1"), fields("COM1:", "115200", "3", alice, "30", "GR")},
      {"a comm type that is no number is no local caller", with(1, "telnet"),
       fields("COM1:", "115200", "3", alice, "30", "GR")},
      {"no real name: the alias", with(6, ""), fields("COM1:", "115200", "3", "alice", "30", "GR")},
      {"blanks for a real name: the alias", with(6, "   "),
       fields("COM1:", "115200", "3", "alice", "30", "GR")},
      {"a long name is cut", with(6, "Bartholomew Fitzgerald-Smythe"),
       fields("COM1:", "115200", "3", "Bartholomew Fitzgerald-S", "30", "GR")},
      {"a UTF-8 name", with(6, "J\xc3\xbcrgen"),
       fields("COM1:", "115200", "3", "J\x81rgen", "30", "GR")},
      {"plain text", with(10, "0"), fields("COM1:", "115200", "3", alice, "30", "NG")},
      {"AVATAR", with(10, "2"), fields("COM1:", "115200", "3", alice, "30", "GR")},
      {"ends after the level", door32({"2", "7", "38400", "B", "1", "", "bob", "255"}),
       fields("COM1:", "38400", "", "bob", "255", "NG")},
      {"empty", "", fields("COM1:", "", "", "", "", "NG")},
  };
  for (const auto& [name, bytes, expected] : cases) {
    EXPECT_EQ(expected, fieldsOf(parseDoor32Caller(bytes))) << name;
  }
}

}  // namespace
}  // namespace callroll
