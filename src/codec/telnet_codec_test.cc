#include "codec/telnet_codec.h"

#include <gtest/gtest.h>

#include <vector>

namespace callroll {
namespace {

using namespace std::string_literals;

// Telnet's bytes by name, so that a row reads like the protocol.
const std::string IAC = "\xff", DONT = "\xfe", DO = "\xfd", WONT = "\xfc", WILL = "\xfb",
                  SB = "\xfa", SE = "\xf0", NOP = "\xf1", GA = "\xf9", AYT = "\xf6", IP = "\xf4";
const std::string BINARY = "\x00"s, ECHO = "\x01", SGA = "\x03", TTYPE = "\x18", NAWS = "\x1f",
                  LINEMODE = "\x22";

struct Decoded {
  std::string keys;
  std::string replies;
};

// Decodes the pieces one after another through one decoder.
Decoded decode(const std::vector<std::string>& pieces) {
  TelnetDecoder decoder;
  Decoded out;
  for (const std::string& piece : pieces) decoder.decode(piece, out.keys, out.replies);
  return out;
}

TEST(TelnetDecoder, TakesTheTelnetLayerOutOfTheCallersKeys) {
  const struct {
    const char* name;
    std::string input;
    std::string keys;
  } cases[] = {
      {"plain keys", "Cs\x1b[A", "Cs\x1b[A"},
      {"IAC IAC is the key 255", "a" + IAC + IAC + "b", "a" + IAC + "b"},
      {"a command alone", "a" + IAC + NOP + "b" + IAC + GA + IAC + AYT + IAC + IP, "ab"},
      {"option requests",
       IAC + DO + ECHO + "C" + IAC + WILL + NAWS + IAC + WONT + SGA + IAC + DONT + BINARY, "C"},
      {"an option byte 255", IAC + WILL + IAC + "C", "C"},
      {"a subnegotiation", "x" + IAC + SB + NAWS + "\x00\x50\x00\x19"s + IAC + SE + "y", "xy"},
      {"IAC IAC inside a subnegotiation", IAC + SB + TTYPE + IAC + IAC + IAC + SE + "C", "C"},
      {"IAC SE inside subnegotiation data", IAC + SB + TTYPE + "\x00"s + "ANSI" + IAC + SE + "S",
       "S"},
      {"a stray SE", IAC + SE + "C", "C"},
      {"CR NUL", "\r\0C"s, "\rC"},
      {"CR LF", "\r\nC", "\rC"},
      {"CR CR LF", "\r\r\n", "\r\r"},
      {"LF alone", "\nC", "\nC"},
      {"NUL alone", "\x00"s, "\x00"s},
      {"CR then a command then LF", "\r" + IAC + NOP + "\n", "\r"},
      {"CR then IAC IAC then LF", "\r" + IAC + IAC + "\n", "\r\xff\n"},
      {"CR LF LF", "\r\n\n", "\r\n"},
  };
  for (const auto& [name, input, keys] : cases) {
    EXPECT_EQ(keys, decode({input}).keys) << name;
    // Byte by byte, as a slow link splits it, gives the same keys.
    std::vector<std::string> bytes;
    for (const char c : input) bytes.emplace_back(1, c);
    EXPECT_EQ(keys, decode(bytes).keys) << name << ", byte by byte";
  }
}

TEST(TelnetDecoder, RefusesOnlyRequestsForOptionsTheDoorCannotHave) {
  const struct {
    const char* name;
    std::string input;
    std::string replies;
  } cases[] = {
      {"DO and WILL of the board's options",
       IAC + DO + ECHO + IAC + DO + SGA + IAC + DO + BINARY + IAC + WILL + ECHO + IAC + WILL + SGA +
           IAC + WILL + BINARY,
       ""},
      {"DO of another option", IAC + DO + LINEMODE, IAC + WONT + LINEMODE},
      {"WILL of another option", IAC + WILL + NAWS, IAC + DONT + NAWS},
      {"WONT and DONT", IAC + WONT + NAWS + IAC + DONT + TTYPE + IAC + WONT + ECHO, ""},
      {"split across reads", IAC + WILL + TTYPE, IAC + DONT + TTYPE},
      {"no answer to a subnegotiation", IAC + SB + TTYPE + IAC + DO + NAWS + IAC + SE, ""},
      {"IAC IAC then DO", IAC + IAC + DO + NAWS, ""},
  };
  for (const auto& [name, input, replies] : cases) {
    EXPECT_EQ(replies, decode({input}).replies) << name;
    std::vector<std::string> bytes;
    for (const char c : input) bytes.emplace_back(1, c);
    EXPECT_EQ(replies, decode(bytes).replies) << name << ", byte by byte";
  }
}

std::string telnetEscaped(std::string_view bytes) {
  std::string out(2 * bytes.size(), '\0');
  out.resize(telnetEscape(bytes, out.data()));
  return out;
}

TEST(TelnetEscape, Doubles255AndNothingElse) {
  EXPECT_EQ("", telnetEscaped(""));
  EXPECT_EQ("\x1b[2J\r\n\xc9\xcd\xbb", telnetEscaped("\x1b[2J\r\n\xc9\xcd\xbb"));
  EXPECT_EQ("a" + IAC + IAC + "b" + IAC + IAC + IAC + IAC,
            telnetEscaped("a" + IAC + "b" + IAC + IAC));
  EXPECT_EQ("\r\x00"s, telnetEscaped("\r\x00"s));
}

}  // namespace
}  // namespace callroll
