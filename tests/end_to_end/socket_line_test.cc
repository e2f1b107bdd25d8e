// The built program with the caller on a real TCP connection on 127.0.0.1
// that the test board hands it, as socket-passing boards call a door: on
// --socket, and on the line a DOOR32.SYS names. The caller gets the very
// showing a caller on the board's standard line gets, once the telnet layer
// is decoded; a hang-up ends the run within a second; and the board keeps
// the call afterwards.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "support/bulletin_check.h"
#include "support/bytes.h"
#include "support/child_process.h"
#include "support/node_setup.h"
#include "support/pty.h"
#include "support/remote_caller.h"
#include "support/tcp_call.h"
#include "support/temp_dir.h"

namespace callroll {
namespace {

using namespace testkit;
using namespace std::chrono_literals;
using namespace std::string_literals;

// The board hands the socket on this descriptor, as Synchronet's %H does.
constexpr int kHandle = 5;

const std::string IAC = "\xff", DONT = "\xfe", WILL = "\xfb", SB = "\xfa", SE = "\xf0",
                  NOP = "\xf1", NAWS = "\x1f";

// 45 callers make a colour bulletin of 53 lines: page prompts after lines 29
// and 50, then three more lines and the end-of-list wait. A 255 in the board
// name puts that byte in the title, to be doubled on the wire.
const LineChanges kConfig = {{1, "Example" + IAC + "Board"}, {6, "45"}};
const LineChanges kCaller = {{1, "COM1:"}, {10, "DORA EVANS"}};

// Bytes the board reads from its end of the connection until want arrives.
bool boardReads(int fd, std::string_view want) {
  std::string got;
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd ready{fd, POLLIN, 0};
    if (poll(&ready, 1, 100) <= 0) continue;
    char buffer[256];
    const ssize_t count = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (count <= 0) return false;
    got.append(buffer, static_cast<std::size_t>(count));
    if (got.ends_with(want)) return true;
  }
  return false;
}

class SocketLine : public ::testing::Test {
 protected:
  // A node of its own for each call, its list filled by 44 earlier callers.
  void freshBoard() {
    board = std::make_unique<ScopedTempDir>();
    ASSERT_TRUE(fillList(board->path(), 44, kConfig, kCaller));
  }

  ChildSetup door(std::vector<std::string> arguments, int handed) {
    return connectingDoor(std::move(arguments)).handing(handed, kHandle);
  }
  // A door handed no descriptor: it connects to the board's port itself.
  ChildSetup connectingDoor(std::vector<std::string> arguments) {
    return ChildSetup(board->path()).output(console.fd()).withArguments(std::move(arguments));
  }

  // logged: what CALLROLL.Err must hold; empty for no log at all.
  ::testing::AssertionResult listHoldsTheCaller(const std::string& logged = "") const {
    const std::string colour = board->read("CALLERS.ANS");
    if (auto whole = wellFormedBulletin(colour, BulletinVariant::Colour); !whole) return whole;
    const auto names = listedNames(colour, BulletinVariant::Colour);
    if (names.size() != 45 || names.front() != "DORA EVANS") {
      return ::testing::AssertionFailure()
             << names.size() << " names, the newest " << (names.empty() ? "none" : names.front());
    }
    if (logged.empty() && board->exists("CALLROLL.Err")) {
      return ::testing::AssertionFailure() << "an error logged";
    }
    if (!logged.empty() && board->read("CALLROLL.Err") != logged) {
      return ::testing::AssertionFailure() << "the log holds: " << board->read("CALLROLL.Err");
    }
    return ::testing::AssertionSuccess();
  }

  // The caller got the showing of the colour list, once the telnet layer is
  // decoded.
  ::testing::AssertionResult callerSawTheList(const TcpCall& call) const {
    const std::string showing = remoteColourShowing(board->read("CALLERS.ANS"));
    return bytesEqual(showing, telnetDecoded(waitForData(call, showing.size())).data);
  }

  // After the door: the board's end still talks to the caller both ways.
  ::testing::AssertionResult boardKeepsTheCall(TcpCall& call) {
    const std::string before = call.received();
    if (send(call.boardFd(), "back at the board", 17, MSG_NOSIGNAL) != 17) {
      return ::testing::AssertionFailure() << "the board cannot send";
    }
    if (call.waitForBytes(before.size() + 17) != before + "back at the board") {
      return ::testing::AssertionFailure() << "the caller did not get the board's bytes";
    }
    call.type("Z");
    if (!boardReads(call.boardFd(), "Z")) {
      return ::testing::AssertionFailure() << "the board did not get the caller's key";
    }
    if (call.closedByFarEnd()) return ::testing::AssertionFailure() << "the call was closed";
    return ::testing::AssertionSuccess();
  }

  std::unique_ptr<ScopedTempDir> board;
  CapturedOutput console;
};

TEST_F(SocketLine, TheCallerGetsTheStandardLineShowingOnceTheTelnetLayerIsDecoded) {
  // Each answer comes wrapped in what a telnet client sends unasked: a window
  // size offered and told, a no-op; the key itself is CR LF or CR NUL.
  const std::string noise = IAC + WILL + NAWS + IAC + SB + NAWS + "\x00\x50\x00\x19"s + IAC + SE;
  for (const std::string& key : {noise + "\r\n" + IAC + NOP, noise + "\r\x00"s}) {
    freshBoard();
    TcpCall call;
    ChildProcess run(door({"--socket=" + std::to_string(kHandle)}, call.boardFd()));
    EXPECT_EQ(0, answerEveryWait(call, run, 10s, key));
    ASSERT_TRUE(listHoldsTheCaller());
    const std::string showing = remoteColourShowing(board->read("CALLERS.ANS"));
    const std::string wire = waitForData(call, showing.size());
    const TelnetStream caller = telnetDecoded(wire);
    EXPECT_TRUE(bytesEqual(showing, caller.data));
    EXPECT_NE(std::string::npos, wire.find("Example" + IAC + IAC + "Board")) << "255 doubled";
    // The door negotiates nothing: its only commands refuse the window size.
    ASSERT_FALSE(caller.commands.empty());
    for (std::size_t at = 0; at < caller.commands.size(); at += 3) {
      EXPECT_EQ(IAC + DONT + NAWS, caller.commands.substr(at, 3)) << "at " << at;
    }
    // The sysop watched the same showing on the console.
    EXPECT_NE(std::string::npos, console.text().find(kEndOfList));
    EXPECT_TRUE(boardKeepsTheCall(call));
  }
}

TEST_F(SocketLine, AHangUpAtTheMorePromptEndsTheRunWithinASecond) {
  const struct {
    const char* name;
    std::function<void(TcpCall&)> hangUp;
  } ways[] = {{"closed", [](TcpCall& c) { c.hangUp(); }}, {"reset", [](TcpCall& c) { c.reset(); }}};
  for (const auto& [name, hangUp] : ways) {
    freshBoard();
    TcpCall call;
    ChildProcess run(door({"-s", std::to_string(kHandle)}, call.boardFd()));
    ASSERT_TRUE(waitForEnding(call, kPagePrompt)) << name;
    const auto start = std::chrono::steady_clock::now();
    hangUp(call);
    EXPECT_EQ(0, run.waitForExit(1s)) << name;
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s) << name;
    EXPECT_TRUE(listHoldsTheCaller()) << name;
    EXPECT_TRUE(sameCallersInBoth(board->read("CALLERS.ANS"), board->read("CALLERS.ASC"))) << name;
  }
}

TEST_F(SocketLine, ADropFileNamingCom0IsACallerAtTheConsoleAndTheSocketIsLeftAlone) {
  board = std::make_unique<ScopedTempDir>();
  ASSERT_TRUE(fillList(board->path(), 44, kConfig, {{1, "COM0:"}, {10, "DORA EVANS"}}));
  TcpCall call;
  ChildProcess run(door({"--socket=" + std::to_string(kHandle)}, call.boardFd()));
  EXPECT_EQ(0, run.waitForExit());
  EXPECT_TRUE(listHoldsTheCaller());
  EXPECT_NE(std::string::npos, console.text().find("DORA EVANS")) << "shown at the console";
  EXPECT_EQ("", call.received());
  EXPECT_TRUE(boardKeepsTheCall(call));
}

TEST_F(SocketLine, Door32NamesTheLineByItsCommType) {
  // Comm type 2: the socket on the handle.
  {
    freshBoard();
    board->write("DOOR32.SYS", "2\n" + std::to_string(kHandle) + "\nTest Board\n");
    TcpCall call;
    ChildProcess run(door({"--door32=DOOR32.SYS"}, call.boardFd()));
    EXPECT_EQ(0, answerEveryWait(call, run));
    EXPECT_TRUE(listHoldsTheCaller());
    EXPECT_TRUE(callerSawTheList(call));
    EXPECT_TRUE(boardKeepsTheCall(call));
  }
  // Comm type 1: the serial device on the handle, a COM link handed down.
  {
    freshBoard();
    board->write("DOOR32.SYS", "1\r\n" + std::to_string(kHandle) + "\r\n");
    PseudoTerminal modem;
    termios before = modem.slaveSettings();
    ChildProcess run(door({"--door32", board->file("DOOR32.SYS")}, modem.slaveFd()));
    EXPECT_EQ(0, answerEveryWait(modem, run));
    EXPECT_TRUE(listHoldsTheCaller());
    const std::string showing = remoteColourShowing(board->read("CALLERS.ANS"));
    EXPECT_TRUE(bytesEqual(showing, modem.waitForBytes(showing.size())));
    before.c_cflag &= ~static_cast<tcflag_t>(HUPCL);
    EXPECT_TRUE(sameLineSettings(before, modem.slaveSettings()));
  }
  // Comm type 0: the line as without DOOR32.SYS, here "COM1".
  {
    freshBoard();
    board->write("DOOR32.SYS", "0\r\n-1\r\n");
    PseudoTerminal modem;
    ASSERT_EQ(0, symlink(modem.slavePath().c_str(), board->file("COM1").c_str()));
    TcpCall call;
    ChildProcess run(door({"--door32=DOOR32.SYS"}, call.boardFd()));
    EXPECT_EQ(0, answerEveryWait(modem, run));
    EXPECT_TRUE(listHoldsTheCaller());
    const std::string showing = remoteColourShowing(board->read("CALLERS.ANS"));
    EXPECT_TRUE(bytesEqual(showing, modem.waitForBytes(showing.size())));
    EXPECT_EQ("", call.received());
  }
}

TEST_F(SocketLine, ABoardThatWritesOnlyDoor32GetsItsCallerListedAndShown) {
  freshBoard();
  ASSERT_EQ(0, ::unlink(board->file("DOOR.SYS").c_str()));
  board->write("DOOR32.SYS", "2\n" + std::to_string(kHandle) +
                                 "\n115200\nTest Board 1.0\n7\nDORA EVANS\ndora\n20\n60\n1\n2\n");
  TcpCall call;
  ChildProcess run(door({"--door32=DOOR32.SYS"}, call.boardFd()));
  EXPECT_EQ(0, answerEveryWait(call, run));
  EXPECT_TRUE(listHoldsTheCaller());
  const std::string colour = board->read("CALLERS.ANS");
  EXPECT_NE(std::string::npos, colour.find("115.2")) << "the speed";
  const std::string showing = remoteColourShowing(colour);
  EXPECT_TRUE(bytesEqual(showing, telnetDecoded(waitForData(call, showing.size())).data));
  EXPECT_TRUE(boardKeepsTheCall(call));
}

// The board opens a port for the call and relays it to the caller: the
// door connects there, by port alone or with the host.
TEST_F(SocketLine, TheDoorConnectsToTheBoardsPortForTheCallersLine) {
  for (const std::string host : {"", "127.0.0.1:"}) {
    freshBoard();
    BoardPort port;
    ChildProcess run(connectingDoor({"--connect=" + host + std::to_string(port.port())}));
    TcpCall call(port);
    EXPECT_EQ(0, answerEveryWait(call, run)) << host;
    EXPECT_TRUE(listHoldsTheCaller()) << host;
    EXPECT_TRUE(callerSawTheList(call)) << host;
    EXPECT_TRUE(call.closedByFarEnd()) << host << ": the door's connection ends with the door";
  }
}

// A board that writes comm type 0 for a telnet caller, the caller's socket
// on line 2 (WWIV on Linux): the board's own --socket makes that socket the
// line; DOOR32.SYS alone leaves the caller local and the log says why.
TEST_F(SocketLine, ALocalDoor32WithASocketIsTheCallersLineOnlyWhenSocketNamesIt) {
  const std::string localDoor32 = "0\r\n" + std::to_string(kHandle) +
                                  "\r\n38400\r\nWWIV\r\n7\r\nDORA EVANS\r\nDORA\r\n20\r\n"
                                  "60\r\n1\r\n2\r\n";
  {
    freshBoard();
    ASSERT_EQ(0, ::unlink(board->file("DOOR.SYS").c_str()));
    board->write("DOOR32.SYS", localDoor32);
    TcpCall call;
    ChildProcess run(
        door({"--socket=" + std::to_string(kHandle), "--door32=DOOR32.SYS"}, call.boardFd()));
    EXPECT_EQ(0, answerEveryWait(call, run));
    EXPECT_TRUE(listHoldsTheCaller());
    EXPECT_TRUE(callerSawTheList(call));
    EXPECT_TRUE(boardKeepsTheCall(call));
  }
  {
    freshBoard();
    ASSERT_EQ(0, ::unlink(board->file("DOOR.SYS").c_str()));
    board->write("DOOR32.SYS", localDoor32);
    TcpCall call;
    ChildProcess run(door({"--door32=DOOR32.SYS"}, call.boardFd()));
    EXPECT_EQ(0, answerEveryWait(call, run, 5s));
    EXPECT_TRUE(listHoldsTheCaller(
        "Error  5at line # 600  ->(Local DOOR32.SYS has a socket: use --socket)\r\n"));
    EXPECT_EQ("", call.received());
    EXPECT_TRUE(boardKeepsTheCall(call));
  }
}

// A DOOR32.SYS whose line cannot be used is told in the log in the log's
// own line format, at the step that takes the line's settings, with its
// hint; --socket is the board's own command line and is not logged.
std::string door32Logged(int number) {
  return "Error  " + std::to_string(number) + "at line # 600  ->(Could not use DOOR32.SYS)\r\n";
}

TEST_F(SocketLine, ALineThatIsNotThereEndsTheRunAtItsCarrierCheckWithTheCallerListed) {
  const std::string handle = std::to_string(kHandle);
  const std::string nobodyListens = std::to_string(BoardPort().port());
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    std::string door32;       // empty: no DOOR32.SYS written
    bool handPseudoTerminal;  // hand the pseudo-terminal instead of the socket
    std::string logged;
  } cases[] = {
      {"--socket on a descriptor not open", {"--socket=9"}, "", false, ""},
      {"--socket on a terminal", {"--socket=" + handle}, "", true, ""},
      {"DOOR32.SYS missing", {"--door32=DOOR32.SYS"}, "", false, door32Logged(53)},
      {"DOOR32.SYS empty", {"--door32=DOOR32.SYS"}, "\x1a", false, door32Logged(62)},
      {"comm type 3", {"--door32=DOOR32.SYS"}, "3\r\n" + handle + "\r\n", false, door32Logged(5)},
      {"no handle", {"--door32=DOOR32.SYS"}, "2\r\n", false, door32Logged(62)},
      {"handle -1", {"--door32=DOOR32.SYS"}, "2\r\n-1\r\n", false, door32Logged(64)},
      {"handle not a number", {"--door32=DOOR32.SYS"}, "2\r\nfive\r\n", false, door32Logged(64)},
      {"handle not open", {"--door32=DOOR32.SYS"}, "2\r\n9\r\n", false, door32Logged(57)},
      {"socket named as serial",
       {"--door32=DOOR32.SYS"},
       "1\r\n" + handle + "\r\n",
       false,
       door32Logged(57)},
      {"--connect to a port nobody listens on",
       {"--connect=" + nobodyListens},
       "",
       false,
       "Error  57at line # 600  ->(Could not connect to the board)\r\n"},
      {"terminal named as socket",
       {"--door32=DOOR32.SYS"},
       "2\r\n" + handle + "\r\n",
       true,
       door32Logged(57)},
  };
  for (const auto& [name, arguments, door32, handPseudoTerminal, logged] : cases) {
    freshBoard();
    if (!door32.empty()) board->write("DOOR32.SYS", door32);
    TcpCall call;
    PseudoTerminal modem;
    ChildProcess run(door(arguments, handPseudoTerminal ? modem.slaveFd() : call.boardFd()));
    EXPECT_EQ(0, run.waitForExit(5s)) << name;
    EXPECT_TRUE(listHoldsTheCaller(logged)) << name;
    EXPECT_EQ("", call.received()) << name;
    EXPECT_EQ("", modem.received()) << name;
    EXPECT_FALSE(call.closedByFarEnd()) << name;
  }
}

}  // namespace
}  // namespace callroll
