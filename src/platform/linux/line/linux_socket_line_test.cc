/*
 * Drives the socket line over real kernel sockets and compares what reaches the caller's end, the
 * board's descriptor and the line's own answers. Each line goes through select() with a port above
 * 0 and then open(), since either one missing leaves it unopened. Output is held until the line
 * looks at the caller, so a test calls carrierLost(), inputWaiting(), purgeInput() or close()
 * before it expects short text at the far end. Tests that raise SIGHUP or replace standard input
 * run in a child process. The last test is apart from the line: it checks which descriptors
 * checkedCallerLine accepts.
 */
#include "platform/linux/line/linux_socket_line.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "platform/linux/line/caller_line.h"
#include "platform/linux/process/signals.h"
#include "support/bytes.h"
#include "support/in_child.h"
#include "support/pty.h"
#include "support/tcp_call.h"
#include "support/temp_dir.h"

namespace callroll {
namespace {

using testkit::bytesEqual;
using testkit::inChild;
using testkit::TcpCall;
using namespace std::chrono_literals;
using namespace std::string_literals;

// Strings of one byte rather than chars, so that + joins them into a sequence instead of adding
// numbers.
const std::string IAC = "\xff", DO = "\xfd", WONT = "\xfc", WILL = "\xfb", DONT = "\xfe",
                  SB = "\xfa", SE = "\xf0", ECHO_OPTION = "\x01", NAWS = "\x1f";

// The defaults open on any selected socket. Driver 1 makes open() apply the FOSSIL speed rules,
// which refuse the default 57600.
PortSettings settings(std::int32_t speed = 57600, std::int16_t dataBits = 8,
                      std::int16_t driver = 0) {
  PortSettings s;
  s.portNumber = 1;
  s.dataBits = dataBits;
  s.speed = speed;
  s.driverSelection = driver;
  return s;
}

// Reads keys until none has come for a while.
std::string keysOf(LinuxSocketLine& line, std::size_t count) {
  std::string keys;
  // Gives up after 300 rounds of 10 ms, about three seconds, and returns what has come. The inner
  // loop drains the line before the count is looked at again, so the result can be longer than
  // count.
  for (int round = 0; round < 300 && keys.size() < count; ++round) {
    while (line.inputWaiting()) keys.push_back(static_cast<char>(line.readChar()));
    if (keys.size() < count) std::this_thread::sleep_for(10ms);
  }
  return keys;
}

std::string repeatedLine(const std::string& line, int count) {
  std::string lines;
  for (int at = 0; at < count; ++at) lines += line;
  return lines;
}

// The loss is noticed only when the line looks, hence the repeated calls. Each one also sends
// whatever output is held.
bool lostWithin(LinuxSocketLine& line, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (line.carrierLost()) return true;
    std::this_thread::sleep_for(5ms);
  }
  return false;
}

// The door's line on its own duplicate of the board's end of a TCP call, as
// a board hands a door its socket.
class SocketLineOnTcp : public ::testing::Test {
 protected:
  void SetUp() override {
    signal(SIGPIPE, SIG_IGN);
    // The lowest free number from 3 up: above standard error, so the line owns it and closes it
    // when destroyed. The duplicate shares its file status flags with the board's descriptor.
    doorFd = fcntl(call.boardFd(), F_DUPFD_CLOEXEC, 3);
    ASSERT_GE(doorFd, 0);
    // A fatal failure here in SetUp keeps the test body from running on a line that was never
    // made.
    ASSERT_EQ(CallerLine::Kind::Socket, checkedCallerLine({CallerLine::Kind::Socket, doorFd}).kind);
    line.emplace(doorFd);
    line->select(1);
  }
  void open(PortSettings s = settings()) { line->open(s); }

  // Declared before the line, so it is destroyed after it: the line's destructor may still send
  // held output and needs the connection standing.
  TcpCall call;
  int doorFd = -1;
  std::optional<LinuxSocketLine> line;
};

TEST_F(SocketLineOnTcp, KeysComeWithoutTheTelnetLayerAndOnlyForeignRequestsAreRefused) {
  open();
  // The s suffix keeps the zero bytes, at which a plain literal would end. CR LF and CR NUL each
  // come out as a single CR, the doubled 255 as one key, and the whole subnegotiation as none.
  call.type(IAC + DO + ECHO_OPTION + "a" + IAC + WILL + NAWS + IAC + SB + NAWS +
            "\x00\x50\x00\x19"s + IAC + SE + "b\r\n" + "c\r\x00"s + IAC + IAC + "d");
  EXPECT_EQ("ab\rc\r" + IAC + "d", keysOf(*line, 6));
  // Answers go out in the order of the requests, so a reply to the earlier DO ECHO would stand
  // ahead of these three bytes.
  EXPECT_TRUE(bytesEqual(IAC + DONT + NAWS, call.waitForBytes(3)));
  EXPECT_FALSE(line->carrierLost());
}

// The first text grows from five bytes to six and the second from two to four, ten in all.
// Changing the carrier mode sends nothing, so all ten wait for carrierLost(), whose watched send
// calls carrierLost() again and finds the held output already emptied.
TEST_F(SocketLineOnTcp, EachSent255IsDoubledAndNothingElseIsSent) {
  open();
  line->sendText("A" + IAC + "B\r\n");
  line->setCarrierMode(2);
  line->sendText(IAC + IAC);
  EXPECT_FALSE(line->carrierLost());
  EXPECT_TRUE(bytesEqual("A" + IAC + IAC + "B\r\n" + IAC + IAC + IAC + IAC, call.waitForBytes(10)));
}

TEST_F(SocketLineOnTcp, PurgeDropsTheKeysButStillAnswersRequests) {
  open();
  call.type("typed ahead" + IAC + DO + NAWS);
  // Nothing is answered yet because the line reads the socket only when asked for input or told to
  // purge.
  ASSERT_TRUE(bytesEqual("", call.received()));
  // Gives the bytes time to arrive. Keys that came after the purge would be reported by
  // inputWaiting() below.
  std::this_thread::sleep_for(50ms);
  line->purgeInput();
  EXPECT_FALSE(line->inputWaiting());
  EXPECT_TRUE(bytesEqual(IAC + WONT + NAWS, call.waitForBytes(3)));
}

// close() sends "one " before it marks the line closed. The selection and the descriptor outlast
// it, so open() alone is enough the second time.
TEST_F(SocketLineOnTcp, OpensAgainAfterClose) {
  open();
  line->sendText("one ");
  line->close();
  EXPECT_TRUE(line->carrierLost());
  EXPECT_EQ(-1, line->pollFd());
  open();
  EXPECT_FALSE(line->carrierLost());
  EXPECT_EQ(doorFd, line->pollFd());
  line->sendText("two");
  EXPECT_FALSE(line->carrierLost());
  EXPECT_TRUE(bytesEqual("one two", call.waitForBytes(7)));
  call.type("k");
  EXPECT_EQ("k", keysOf(*line, 1));
}

TEST_F(SocketLineOnTcp, SevenDataBitsMaskTheKeys) {
  open(settings(57600, 7));
  // Two literals, because a hex escape would take the A as a further digit. 0xC3 with the top bit
  // masked off is 0x43, the letter C.
  call.type(
      "\xc3"
      "A");
  EXPECT_EQ("CA", keysOf(*line, 2));
}

TEST_F(SocketLineOnTcp, FossilSpeedRulesLeaveTheLineUnopened) {
  PortSettings s = settings(57600, 8, 1);
  // Any value but zero would do: it lets the refusal, which open() reports by zeroing this word,
  // be seen.
  s.interruptWord = 4;
  line->open(s);
  EXPECT_EQ(0, s.interruptWord);
  EXPECT_TRUE(line->carrierLost());
  line->sendText("nothing");
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ("", call.received());
}

TEST_F(SocketLineOnTcp, TheCallerGoingIsALostCarrierWithinASecond) {
  const struct {
    const char* name;
    std::function<void(TcpCall&)> go;
  } ways[] = {
      {"closed", [](TcpCall& c) { c.hangUp(); }},
      {"reset", [](TcpCall& c) { c.reset(); }},
  };
  for (const auto& [name, go] : ways) {
    TcpCall other;
    LinuxSocketLine socketLine(fcntl(other.boardFd(), F_DUPFD_CLOEXEC, 3));
    socketLine.select(1);
    PortSettings s = settings();
    socketLine.open(s);
    ASSERT_FALSE(socketLine.carrierLost()) << name;
    go(other);
    EXPECT_TRUE(lostWithin(socketLine, 1s)) << name;
    // pollFd() does not look at the socket. It gives -1 because the channel has recorded the
    // hang-up that carrierLost() found.
    EXPECT_EQ(-1, socketLine.pollFd()) << name;
    EXPECT_FALSE(socketLine.inputWaiting()) << name;
  }
}

TEST_F(SocketLineOnTcp, ASendToAGoneCallerIsALostCarrier) {
  open();
  // The text is far below the held limit, so sendText() only stores it; the carrierLost() in the
  // loop condition is what hands it to the socket.
  call.reset();
  // The first send may still be taken; the reset shows by the next.
  for (int round = 0; round < 10 && !line->carrierLost(); ++round) line->sendText("sign-off");
  EXPECT_TRUE(line->carrierLost());
}

TEST_F(SocketLineOnTcp, ClosingLeavesTheConnectionAndItsFlagsToTheBoard) {
  for (const int boardFlags : {O_RDWR, O_RDWR | O_NONBLOCK}) {
    TcpCall other;
    ASSERT_EQ(0, fcntl(other.boardFd(), F_SETFL, boardFlags));
    const int handed = fcntl(other.boardFd(), F_DUPFD_CLOEXEC, 3);
    {
      LinuxSocketLine socketLine(handed);
      socketLine.select(1);
      PortSettings s = settings();
      socketLine.open(s);
      socketLine.sendText("door ");
      other.type("k");
      EXPECT_EQ("k", keysOf(socketLine, 1));
      // Flags belong to the open file that both descriptors share, so a change made by the line
      // would show on the board's. Both blocking and non-blocking boards are tried, with the same
      // mask as the value set.
      EXPECT_EQ(boardFlags, fcntl(other.boardFd(), F_GETFL) & (O_ACCMODE | O_NONBLOCK));
      socketLine.close();
    }
    // close() alone leaves the descriptor open for another open(); the destructor at the end of
    // the block is what frees it.
    EXPECT_EQ(-1, fcntl(handed, F_GETFD)) << "the door's descriptor is closed";
    EXPECT_EQ(boardFlags, fcntl(other.boardFd(), F_GETFL) & (O_ACCMODE | O_NONBLOCK));
    ASSERT_EQ(5, send(other.boardFd(), "board", 5, MSG_NOSIGNAL));
    EXPECT_EQ("door board", other.waitForBytes(10));
    EXPECT_FALSE(other.closedByFarEnd());
  }
}

// A caller who stays connected but stops reading: once the connection's
// shrunken buffers are full, a send takes nothing more. With the stall limit
// shortened, the send gives up and the carrier reads as lost, in both
// carrier modes; the connection is left to the board as it was.
TEST(SocketLine, ASendTheCallerTakesNothingOfForTheLimitIsALostCarrier) {
  constexpr auto kLimit = 300ms;
  for (const int mode : {0, 2}) {
    TcpCall call(4096);
    const int boardFlags = fcntl(call.boardFd(), F_GETFL);
    LinuxSocketLine line(fcntl(call.boardFd(), F_DUPFD_CLOEXEC, 3), {}, kLimit);
    line.select(1);
    PortSettings s = settings();
    line.open(s);
    line.setCarrierMode(mode);
    call.stopReadingAfter(1000);

    // 1 MiB is well beyond the 128 KiB of held room, so sendText() has to send inside its loop and
    // itself waits out the stall. Once the channel has hung up the loop ends and the rest is
    // dropped.
    const std::string bulk(1 << 20, 'x');
    const auto start = std::chrono::steady_clock::now();
    line.sendText(bulk);
    EXPECT_GE(std::chrono::steady_clock::now() - start, kLimit) << "mode " << mode;
    EXPECT_TRUE(line.carrierLost()) << "mode " << mode;
    EXPECT_EQ(-1, line.pollFd()) << "mode " << mode;
    line.close();

    EXPECT_EQ(boardFlags, fcntl(call.boardFd(), F_GETFL)) << "mode " << mode;
    call.readAgain();
    ASSERT_EQ(5, send(call.boardFd(), "board", 5, MSG_NOSIGNAL));
    std::string arrived;
    for (int round = 0; round < 500 && !arrived.ends_with("board"); ++round) {
      std::this_thread::sleep_for(10ms);
      arrived = call.received();
    }
    EXPECT_TRUE(arrived.ends_with("board")) << "mode " << mode;
    // Fewer bytes than the bulk show that the unsent remainder was dropped, and that close() did
    // not send it later.
    EXPECT_LT(arrived.size(), bulk.size()) << "mode " << mode;
    EXPECT_FALSE(call.closedByFarEnd()) << "mode " << mode;
  }
}

// What the door sends goes when the line next looks at the caller, in one
// send call while the socket has room: a packet socket keeps each call's
// bytes apart, so the packets count the calls.
TEST(SocketLine, APageAndItsPromptGoInOneSendCall) {
  signal(SIGPIPE, SIG_IGN);
  const std::string page = repeatedLine("Sysop          Node 1  " + IAC + "\r\n", 29);
  const std::string prompt = "MORE;(S)top,  or Continue.. ";
  for (const int mode : {0, 2}) {
    int ends[2];
    ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends));
    const FileDescriptor caller(ends[1]);
    LinuxSocketLine line(ends[0]);
    line.select(1);
    PortSettings s = settings();
    line.open(s);
    line.setCarrierMode(mode);
    // Pieces of 24 bytes ignore the line ends, and page and prompt together stay far below 64 KiB,
    // so nothing leaves before inputWaiting() looks.
    for (std::size_t at = 0; at < page.size(); at += 24) line.sendText(page.substr(at, 24));
    line.sendText(prompt);
    EXPECT_FALSE(line.inputWaiting()) << "mode " << mode;

    std::string escapedPage;
    for (const char byte : page) escapedPage += byte == '\xff' ? IAC + IAC : std::string(1, byte);
    // Twice the size, since each byte may be doubled. A packet longer than the buffer would lose
    // its tail in recv.
    std::string packet(2 * (page.size() + prompt.size()), '\0');
    const ssize_t size = recv(caller.get(), packet.data(), packet.size(), MSG_DONTWAIT);
    ASSERT_GT(size, 0) << "mode " << mode;
    packet.resize(static_cast<std::size_t>(size));
    EXPECT_TRUE(bytesEqual(escapedPage + prompt, packet)) << "mode " << mode;
    // The line is still open, so an empty queue is an error under MSG_DONTWAIT and not an end of
    // input.
    EXPECT_EQ(-1, recv(caller.get(), packet.data(), packet.size(), MSG_DONTWAIT))
        << "mode " << mode << ": one packet only";
  }
}

TEST(SocketLine, WithoutASocketOrAPortTheLineIsNeverOpen) {
  LinuxSocketLine missing(-1);
  missing.select(1);
  PortSettings s = settings();
  missing.open(s);
  EXPECT_TRUE(missing.carrierLost());
  EXPECT_FALSE(missing.inputWaiting());
  missing.sendText("nothing");
  missing.close();

  TcpCall call;
  LinuxSocketLine unselected(fcntl(call.boardFd(), F_DUPFD_CLOEXEC, 3));
  // Port 0 returns before the line is marked selected, so open() leaves it shut although the
  // socket is good.
  unselected.select(0);
  unselected.open(s);
  EXPECT_TRUE(unselected.carrierLost());
  unselected.sendText("nothing");
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ("", call.received());
}

TEST(SocketLine, OnStandardInputTheConsoleFallsSilentAndSighupIsALostCarrier) {
  EXPECT_EQ(inChild([] {
              installSignalHandlers();
              TcpCall call;
              // Puts the socket on descriptor 0, which the line uses but does not own. The child's
              // exit code tells which step failed.
              if (dup2(call.boardFd(), STDIN_FILENO) < 0) return 1;
              int silenced = 0;
              LinuxSocketLine socketLine(STDIN_FILENO, [&] { ++silenced; });
              socketLine.select(1);
              if (silenced != 1) return 2;
              PortSettings s = settings();
              socketLine.open(s);
              if (socketLine.carrierLost()) return 3;
              raise(SIGHUP);
              if (!socketLine.carrierLost()) return 4;
              socketLine.close();
              // The standard descriptor is left to the console.
              return fcntl(STDIN_FILENO, F_GETFD) >= 0 ? 0 : 5;
            }),
            0);
  EXPECT_EQ(inChild([] {
              installSignalHandlers();
              TcpCall call;
              int silenced = 0;
              // Here the socket is on a descriptor of its own and is neither standard input nor
              // output, so select() silences nothing and SIGHUP leaves the carrier up.
              LinuxSocketLine socketLine(fcntl(call.boardFd(), F_DUPFD_CLOEXEC, 3),
                                         [&] { ++silenced; });
              socketLine.select(1);
              PortSettings s = settings();
              socketLine.open(s);
              raise(SIGHUP);
              return silenced == 0 && !socketLine.carrierLost() ? 0 : 1;
            }),
            0);
}

TEST(CheckedCallerLine, KeepsOnlyADescriptorOfTheKindNamed) {
  using Kind = CallerLine::Kind;
  TcpCall call;
  testkit::PseudoTerminal modem;
  const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_EQ(0, listen(listener, 1));
  const int datagram = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  int pipeEnds[2];
  ASSERT_EQ(0, pipe2(pipeEnds, O_CLOEXEC));
  testkit::ScopedTempDir dir;
  const int file = ::open(dir.file("DOOR32.SYS").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0644);
  // Taken and given back after the other descriptors are open, so that none of them is handed the
  // same number.
  const int closed = dup(file);
  ::close(closed);
  const struct {
    const char* name;
    CallerLine line;
    Kind kept;
  } cases[] = {
      {"connected socket", {Kind::Socket, call.boardFd()}, Kind::Socket},
      {"listening socket", {Kind::Socket, listener}, Kind::Unopened},
      {"datagram socket", {Kind::Socket, datagram}, Kind::Unopened},
      {"pipe as socket", {Kind::Socket, pipeEnds[0]}, Kind::Unopened},
      {"terminal as socket", {Kind::Socket, modem.slaveFd()}, Kind::Unopened},
      {"closed descriptor", {Kind::Socket, closed}, Kind::Unopened},
      {"no descriptor", {Kind::Socket, -1}, Kind::Unopened},
      {"terminal", {Kind::Device, modem.slaveFd()}, Kind::Device},
      {"socket as terminal", {Kind::Device, call.boardFd()}, Kind::Unopened},
      {"file as terminal", {Kind::Device, file}, Kind::Unopened},
      {"closed terminal", {Kind::Device, closed}, Kind::Unopened},
      {"board's line", {Kind::Board, -1}, Kind::Board},
  };
  for (const auto& [name, line, kept] : cases) {
    const CallerLine checked = checkedCallerLine(line);
    EXPECT_EQ(kept, checked.kind) << name;
    // An accepted line must come back whole, descriptor included; for a refused one only the kind
    // is checked.
    if (kept == line.kind) {
      EXPECT_EQ(line, checked) << name;
    }
  }
  for (const int fd : {listener, datagram, pipeEnds[0], pipeEnds[1], file}) ::close(fd);
}

}  // namespace
}  // namespace callroll
