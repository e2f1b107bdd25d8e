// The ways Linux boards hand a call to a native door, played with the built
// door: the caller on the door's standard input and output through a
// pseudo-terminal that is the door's controlling terminal (a board's
// forkpty), the caller on a "COM1" link to a pseudo-terminal, and a real
// telnet client bridged by socat onto a pseudo-terminal linked as "COM1".
// Each call shows the list to the caller and writes both bulletins.

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "support/board_files.h"
#include "support/bytes.h"
#include "support/program_run.h"
#include "support/pty.h"
#include "support/required_tool.h"

namespace callroll {
namespace {

using testkit::bytesEqual;
using testkit::configFile;
using testkit::dropFile;
using testkit::LineChanges;
using testkit::programPath;
using testkit::PseudoTerminal;
using testkit::repeat;
using testkit::ScopedTempDir;
using namespace std::chrono_literals;

constexpr std::string_view kEndOfList =
    "                 End of list,  Press Any Key to Continue.. ";
constexpr std::string_view kLocalClear = "\x1b[H\x1b[2J";
constexpr std::string_view kAnsiClear = "\x1b[2J";
constexpr std::string_view kTitle = "These are the last 1 Callers to visit  Example Board";

// The lines of a file the door wrote, each without its CR LF.
std::vector<std::string> linesOf(const std::string& file) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = file.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(file.substr(start, end - start));
  }
  return lines;
}

// What a remote caller in GR mode receives for a colour bulletin that fits on
// its first page: the clear, each line with LF CR, the end-of-list prompt,
// the closing clear and the sign-off.
std::string remoteShowing(const std::string& colourBulletin) {
  std::string sent(kAnsiClear);
  for (const std::string& line : linesOf(colourBulletin)) sent += line + "\n\r";
  sent += "\n";
  sent += kEndOfList;
  sent += kAnsiClear;
  return sent + " \n" + " ";
}

// What the console writes for a local caller in GR mode: the clears of the
// alarm and of the colour bulletin's writing, the showing with CR CR LF line
// ends and its end-of-list prompt, then the clears that end the showing, the
// writing of the plain bulletin and the end step. No sign-off.
std::string localShowing(const std::string& colourBulletin) {
  std::string shown = std::string(kLocalClear) + std::string(kLocalClear);
  shown += std::string(kAnsiClear) + "\r\n";
  for (const std::string& line : linesOf(colourBulletin)) shown += line + "\r\r\n";
  shown += "\n";
  shown += kEndOfList;
  for (int clear = 0; clear < 3; ++clear) shown += kLocalClear;
  return shown;
}

// Bytes as a terminal with OPOST and ONLCR hands them to its far end.
std::string throughOnlcr(std::string_view bytes) {
  std::string out;
  for (const char c : bytes) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// The environment of this process with name set to value.
std::vector<std::string> environmentWith(
    const std::vector<std::pair<std::string, std::string>>& settings) {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    bool replaced = false;
    for (const auto& [name, value] : settings) replaced |= text.starts_with(name + "=");
    if (!replaced) environment.emplace_back(text);
  }
  for (const auto& [name, value] : settings) environment.push_back(name + "=" + value);
  return environment;
}

std::vector<char*> pointersTo(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Where a child's standard descriptors go.
struct ChildLine {
  std::string terminalPath;  // non-empty: 0, 1 and 2 on it, as the controlling terminal
  int input = -1;            // otherwise these three
  int output = -1;
  int error = -1;
};

// Starts argv in directory. Everything the child does between fork and exec
// is async-signal-safe: the test's reader threads are running.
pid_t startChild(const std::string& directory, std::vector<std::string> argv,
                 std::vector<std::string> environment, const ChildLine& line) {
  std::vector<char*> args = pointersTo(argv);
  std::vector<char*> envp = pointersTo(environment);
  const pid_t child = fork();
  if (child != 0) return child;
  setsid();
  if (!line.terminalPath.empty()) {
    // A session leader that opens a terminal without O_NOCTTY takes it as
    // its controlling terminal, in the foreground.
    const int terminal = ::open(line.terminalPath.c_str(), O_RDWR);
    if (terminal < 0) _exit(127);
    dup2(terminal, 0);
    dup2(terminal, 1);
    dup2(terminal, 2);
  } else {
    dup2(line.input, 0);
    dup2(line.output, 1);
    dup2(line.error, 2);
  }
  if (chdir(directory.c_str()) != 0) _exit(127);
  execve(args[0], args.data(), envp.data());
  _exit(127);
}

// Answers the end-of-list wait with a key. The door drops what came in
// before its wait began, and it may not have begun it when the prompt has
// arrived: the key is typed again every 50 ms until the door goes on.
void answerEndOfList(PseudoTerminal& caller) {
  const std::size_t prompted = caller.received().size();
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (caller.received().size() == prompted && std::chrono::steady_clock::now() < deadline) {
    caller.type("x");
    caller.waitForBytes(prompted + 1, 50ms);
  }
}

// The child's exit status, or -1 when it has not ended within limit (it is
// then killed).
int waitForExit(pid_t child, std::chrono::milliseconds limit = 20s) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(10ms);
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Waits until the far end of caller has received text.
bool waitForText(const PseudoTerminal& caller, std::string_view text,
                 std::chrono::milliseconds limit = 10s) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    const std::string received = caller.received();
    if (received.find(text) != std::string::npos) return true;
    caller.waitForBytes(received.size() + 1, 100ms);
  }
  return false;
}

std::string absoluteProgram() { return std::filesystem::absolute(programPath()).string(); }

// A pipe whose read end collects a child's output once the child has ended.
struct OutputPipe {
  int fds[2] = {-1, -1};
  OutputPipe() { EXPECT_EQ(0, pipe2(fds, O_CLOEXEC)); }
  ~OutputPipe() {
    for (const int fd : fds) {
      if (fd >= 0) ::close(fd);
    }
  }
  int writeEnd() const { return fds[1]; }
  void closeWriteEnd() {
    ::close(fds[1]);
    fds[1] = -1;
  }
  // Everything written, up to the end or a second of quiet.
  std::string drain() {
    std::string text;
    char buffer[4096];
    pollfd reading{fds[0], POLLIN, 0};
    while (poll(&reading, 1, 1000) > 0) {
      const ssize_t count = ::read(fds[0], buffer, sizeof buffer);
      if (count <= 0) break;
      text.append(buffer, static_cast<std::size_t>(count));
    }
    return text;
  }
};

enum class Route {
  StandardLine,  // "COMn:" with no "COMn" file: the caller on standard input and output
  LocalConsole,  // "COM0:": the caller is the console on standard input and output
  ComLink,       // a "COM1" link to the caller's pseudo-terminal
};

struct Handoff {
  const char* name;
  std::string_view lineEnd;
  LineChanges drop;
  LineChanges config;
  Route route;
  const char* locale;
};

// The row's name, so that a test's listing names the board it plays.
void PrintTo(const Handoff& handoff, std::ostream* out) { *out << handoff.name; }

class BoardHandoff : public ::testing::TestWithParam<Handoff> {};

TEST_P(BoardHandoff, ShowsTheListToTheCallerAndWritesBothBulletins) {
  const Handoff& handoff = GetParam();
  ScopedTempDir board;
  board.write("callroll.cfg", configFile(handoff.config));
  board.write("DOOR.SYS", dropFile(handoff.drop, handoff.lineEnd));
  PseudoTerminal caller;
  const auto environment = environmentWith({{"LC_ALL", handoff.locale}});

  OutputPipe console;
  ChildLine line;
  if (handoff.route == Route::ComLink) {
    std::filesystem::create_symlink(caller.slavePath(), board.file("COM1"));
    line.input = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    line.output = line.error = console.writeEnd();
  } else {
    line.terminalPath = caller.slavePath();
  }
  const pid_t door = startChild(board.path(), {absoluteProgram()}, environment, line);
  if (line.input >= 0) ::close(line.input);
  console.closeWriteEnd();

  ASSERT_TRUE(waitForText(caller, kEndOfList)) << caller.received();
  answerEndOfList(caller);
  ASSERT_EQ(0, waitForExit(door));

  const std::string colour = board.read("CALLERS.ANS");
  const std::string plain = board.read("CALLERS.ASC");
  EXPECT_NE(std::string::npos, colour.find(kTitle));
  EXPECT_NE(std::string::npos, colour.find("\x1b[1;35mALICE BAKER"));
  EXPECT_NE(std::string::npos, plain.find(kTitle));
  EXPECT_NE(std::string::npos, plain.find("ALICE BAKER"));
  EXPECT_FALSE(board.exists("CALLROLL.Err"));

  if (handoff.route == Route::LocalConsole) {
    // The console is the caller's line and leaves output processing alone.
    const std::string showing = throughOnlcr(localShowing(colour));
    EXPECT_TRUE(bytesEqual(showing, caller.waitForBytes(showing.size())));
  } else {
    // The door's own raw settings: nothing converted, LF not turned into CR LF.
    const std::string showing = remoteShowing(colour);
    EXPECT_TRUE(bytesEqual(showing, caller.waitForBytes(showing.size())));
  }
  if (handoff.route == Route::ComLink) {
    EXPECT_NE(std::string::npos, console.drain().find(kEndOfList)) << "the local copy";
  }
  // The board gets its terminal back as it left it.
  const termios after = caller.slaveSettings();
  EXPECT_EQ(ICANON | ECHO | ISIG, after.c_lflag & (ICANON | ECHO | ISIG));
  EXPECT_EQ(OPOST | ONLCR, after.c_oflag & (OPOST | ONLCR));
  EXPECT_EQ(B2400, cfgetospeed(&after));
}

// clang-format off
const Handoff kHandoffs[] = {
    {"LfLineEndsCom1AndAFixedDteSpeedOnStandardInputAndOutput", "\n", {{1, "COM1:"}, {2, "115200"}, {5, "115200"}}, {}, Route::StandardLine, "C.UTF-8"},
    {"CrLfCom0AndAFixed57600OnStandardInputAndOutput", "\r\n", {{1, "COM0:"}, {2, "57600"}, {5, "57600"}}, {}, Route::LocalConsole, "C"},
    {"Line5ReadingNAndTheLockedSpeedConfiguredOnStandardInputAndOutput", "\r\n", {{1, "COM0:"}, {2, "38400"}, {5, "N"}}, {{14, "Y"}}, Route::LocalConsole, "C"},
    {"Line5ReadingNAndTheLockedSpeedConfiguredOnACom1Link", "\r\n", {{1, "COM1:"}, {2, "38400"}, {5, "N"}}, {{14, "Y"}}, Route::ComLink, "C"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Boards, BoardHandoff, ::testing::ValuesIn(kHandoffs),
                         [](const auto& info) { return std::string(info.param.name); });

// A local caller's console on a UTF-8 terminal gets code page 437 as UTF-8;
// the board that wants the bytes runs the door with LC_ALL=C (above).
TEST(BoardHandoffLocale, ACom0CallerUnderAUtf8LocaleReceivesUtf8) {
  ScopedTempDir board;
  board.write("callroll.cfg", configFile());
  board.write("DOOR.SYS", dropFile({{1, "COM0:"}, {2, "57600"}}));
  PseudoTerminal caller;
  ChildLine line;
  line.terminalPath = caller.slavePath();
  const pid_t door =
      startChild(board.path(), {absoluteProgram()}, environmentWith({{"LC_ALL", "C.UTF-8"}}), line);
  ASSERT_TRUE(waitForText(caller, kEndOfList)) << caller.received();
  answerEndOfList(caller);
  ASSERT_EQ(0, waitForExit(door));

  std::string topBorder = "\u2554";
  for (int i = 0; i < 75; ++i) topBorder += "\u2550";
  topBorder += "\u2557";
  const std::string received = caller.received();
  EXPECT_NE(std::string::npos, received.find(topBorder));
  EXPECT_EQ(std::string::npos, received.find(repeat(205, 2)));
  // The bulletins themselves stay code page 437.
  EXPECT_NE(std::string::npos, board.read("CALLERS.ANS").find(repeat(205, 75)));
}

// The first program of that name on PATH.
std::optional<std::string> onPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string_view rest = path != nullptr ? path : "";
  while (!rest.empty()) {
    const std::size_t colon = rest.find(':');
    const std::string candidate = std::string(rest.substr(0, colon)) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    rest = colon == std::string_view::npos ? "" : rest.substr(colon + 1);
  }
  return std::nullopt;
}

// A loopback port that was free a moment ago; 0 when none could be had.
int freeLoopbackPort() {
  const int probe = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  const bool bound = bind(probe, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
                     getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size) == 0;
  ::close(probe);
  return bound ? ntohs(address.sin_port) : 0;
}

// Reads fd until text has arrived or limit has passed.
bool readUntil(int fd, std::string_view text, std::string& seen,
               std::chrono::milliseconds limit = 10s) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  char buffer[1024];
  while (seen.find(text) == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd reading{fd, POLLIN, 0};
    if (left.count() <= 0 || poll(&reading, 1, static_cast<int>(left.count())) <= 0) return false;
    const ssize_t count = ::read(fd, buffer, sizeof buffer);
    if (count <= 0) return false;
    seen.append(buffer, static_cast<std::size_t>(count));
  }
  return true;
}

void endChild(pid_t child) {
  if (child <= 0) return;
  kill(child, SIGTERM);
  if (waitForExit(child, 5s) == -1) kill(child, SIGKILL);
}

// socat listens on a loopback port and, when the caller connects, makes a
// pseudo-terminal linked as COM1 in the board's directory; the caller is
// Debian's telnet client on a terminal of its own.
TEST(BoardHandoffTelnet, ATelnetCallerBridgedBySocatOntoCom1SeesTheList) {
  const auto socat = onPath("socat");
  const auto telnet = onPath("telnet");
  CALLROLL_REQUIRE_TOOL(socat, "socat is not installed (Debian package socat)");
  CALLROLL_REQUIRE_TOOL(telnet, "telnet is not installed (Debian package inetutils-telnet)");

  ScopedTempDir board;
  board.write("callroll.cfg", configFile());
  board.write("DOOR.SYS", dropFile({{1, "COM1:"}, {2, "38400"}}, "\n"));
  const int freePort = freeLoopbackPort();
  ASSERT_NE(0, freePort);
  const std::string port = std::to_string(freePort);

  OutputPipe socatLog;
  const int devNull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  ChildLine bridgeLine{"", devNull, devNull, socatLog.writeEnd()};
  const pid_t bridge =
      startChild(board.path(),
                 {*socat, "-d", "-d", "TCP-LISTEN:" + port + ",bind=127.0.0.1,reuseaddr",
                  "PTY,link=" + board.file("COM1") + ",raw,echo=0"},
                 environmentWith({}), bridgeLine);
  socatLog.closeWriteEnd();
  std::string socatSaid;
  const bool listening = readUntil(socatLog.fds[0], "listening on", socatSaid);

  PseudoTerminal callerTerminal;
  ChildLine telnetLine;
  telnetLine.terminalPath = callerTerminal.slavePath();
  const pid_t client = listening ? startChild(board.path(), {*telnet, "127.0.0.1", port},
                                              environmentWith({{"TERM", "ansi"}}), telnetLine)
                                 : -1;
  // The link appears once socat has accepted the call.
  bool linked = false;
  for (int round = 0; listening && round < 500 && !linked; ++round) {
    linked = board.exists("COM1");
    if (!linked) std::this_thread::sleep_for(10ms);
  }

  pid_t door = -1;
  OutputPipe console;
  if (linked) {
    ChildLine doorLine{"", devNull, console.writeEnd(), console.writeEnd()};
    door =
        startChild(board.path(), {absoluteProgram()}, environmentWith({{"LC_ALL", "C"}}), doorLine);
  }
  console.closeWriteEnd();
  const bool prompted = linked && waitForText(callerTerminal, kEndOfList);
  if (prompted) callerTerminal.type("x\r");  // telnet's line mode sends it with the Enter
  const int doorStatus = door > 0 ? waitForExit(door) : -1;
  // The sign-off after the closing clear, through telnet's terminal (ONLCR).
  const std::string signOff = std::string(kAnsiClear) + " \r\n ";
  const bool signedOff = prompted && waitForText(callerTerminal, signOff, 5s);
  endChild(client);
  endChild(bridge);
  ::close(devNull);

  ASSERT_TRUE(listening) << socatSaid;
  ASSERT_TRUE(linked) << "socat made no COM1 link: " << socatSaid;
  ASSERT_TRUE(prompted) << callerTerminal.received();
  EXPECT_EQ(0, doorStatus);
  const std::string received = callerTerminal.received();
  EXPECT_NE(std::string::npos, received.find("Connected to 127.0.0.1."));
  EXPECT_NE(std::string::npos, received.find(kTitle));
  EXPECT_NE(std::string::npos, received.find("\x1b[1;35mALICE BAKER"));
  // Code page 437 box characters reach the caller's terminal as they are.
  EXPECT_NE(std::string::npos, received.find(repeat(205, 75)));
  EXPECT_TRUE(signedOff) << received.substr(received.size() -
                                            std::min<std::size_t>(received.size(), 80));
  EXPECT_NE(std::string::npos, board.read("CALLERS.ANS").find("ALICE BAKER"));
  EXPECT_NE(std::string::npos, board.read("CALLERS.ASC").find("ALICE BAKER"));
  EXPECT_FALSE(board.exists("CALLROLL.Err"));
}

}  // namespace
}  // namespace callroll
