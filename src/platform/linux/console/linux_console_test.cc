#include "platform/linux/console/linux_console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <locale.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "platform/linux/process/signals.h"
#include "support/bytes.h"

namespace callroll {
namespace {

using testkit::byte;
using testkit::bytesEqual;
using testkit::sgr;

const std::string kEsc(testkit::kEsc);
// Generous: these bounds only keep a broken test from hanging.
constexpr auto kPatience = std::chrono::seconds(10);
constexpr tcflag_t kSwitchedOffLocal = ICANON | ECHO | ISIG | IEXTEN;
constexpr tcflag_t kSwitchedOffInput = ICRNL | INLCR | IGNCR | IXON;

std::string extended(int scanCode) { return std::string{'\0', static_cast<char>(scanCode)}; }

int millisecondsLeft(std::chrono::steady_clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline - std::chrono::steady_clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

void writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t count = write(fd, bytes.data(), bytes.size());
    if (count <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(count));
  }
}

std::string readAll(int fd) {
  std::string bytes;
  char buffer[256];
  for (ssize_t count; (count = read(fd, buffer, sizeof buffer)) > 0;) bytes.append(buffer, count);
  return bytes;
}

// Polls as a wait for a key does, sleeping on the keyboard between polls.
std::string awaitKey(LinuxConsole& console) {
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (millisecondsLeft(deadline) > 0) {
    std::string key = console.pollKey();
    if (!key.empty()) return key;
    pollfd keyboard{console.keyboardPollFd(), POLLIN, 0};
    if (keyboard.fd < 0) return "";
    poll(&keyboard, 1, 100);
  }
  return "";
}

// Waits until the terminal has input, leaving it there.
void awaitInput(int terminal) {
  pollfd keyboard{terminal, POLLIN, 0};
  poll(&keyboard, 1, millisecondsLeft(std::chrono::steady_clock::now() + kPatience));
}

// A line typed on a terminal in its ordinary (canonical) settings.
std::string awaitLine(int terminal) {
  awaitInput(terminal);
  char buffer[64];
  const ssize_t count = read(terminal, buffer, sizeof buffer);
  return count > 0 ? std::string(buffer, count) : "";
}

bool localeExists(const char* name) {
  const locale_t locale = newlocale(LC_CTYPE_MASK, name, static_cast<locale_t>(0));
  if (locale == static_cast<locale_t>(0)) return false;
  freelocale(locale);
  return true;
}

// A scene run in a child process, so that it may own a controlling terminal,
// set its locale or take signals without touching the test process. The
// child reports back by the text its scene returns.
class Child {
 public:
  struct Options {
    int controllingTerminal = -1;  // made the child's controlling terminal, foreground
    int closeInChild = -1;         // the master: a child holding it would keep the terminal up
    const char* locale = nullptr;  // LC_ALL for the child
  };

  Child(const std::function<std::string()>& scene, Options options) {
    int report[2];
    if (pipe(report) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(report[0]);
      if (options.closeInChild >= 0) close(options.closeInChild);
      if (options.controllingTerminal >= 0) {
        setsid();
        ioctl(options.controllingTerminal, TIOCSCTTY, 0);
      }
      if (options.locale != nullptr) setenv("LC_ALL", options.locale, 1);
      writeAll(report[1], scene());
      _exit(0);
    }
    close(report[1]);
    report_ = report[0];
  }

  ~Child() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (report_ >= 0) close(report_);
  }

  // Waits for the scene's end and gives what it returned.
  std::string report() {
    const auto deadline = std::chrono::steady_clock::now() + kPatience * 2;
    std::string text;
    for (;;) {
      pollfd reportEnd{report_, POLLIN, 0};
      if (poll(&reportEnd, 1, millisecondsLeft(deadline)) != 1) return text + "<timed out>";
      char buffer[256];
      const ssize_t count = read(report_, buffer, sizeof buffer);
      if (count <= 0) break;
      text.append(buffer, count);
    }
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) text += "<child failed>";
    return text;
  }

 private:
  pid_t pid_ = -1;
  int report_ = -1;
};

// The console on a real pseudo-terminal: its slave is the console's keyboard
// and screen, and the test plays the sysop at the master. The slave starts
// from the kernel's defaults, output processing off, so the master reads
// exactly the bytes written.
class TerminalConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(0, openpty(&master_, &slave_, nullptr, nullptr, nullptr));
    ASSERT_EQ(0, tcgetattr(slave_, &found_));
    found_.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    ASSERT_EQ(0, tcsetattr(slave_, TCSANOW, &found_));
    ASSERT_EQ(0, tcgetattr(slave_, &found_));
  }

  void TearDown() override {
    close(master_);
    close(slave_);
  }

  // A scene whose process runs in the foreground of the terminal.
  std::unique_ptr<Child> startOnTerminal(const std::function<std::string(int terminal)>& scene,
                                         const char* locale = nullptr) {
    const int terminal = slave_;
    return std::make_unique<Child>([&scene, terminal] { return scene(terminal); },
                                   Child::Options{slave_, master_, locale});
  }

  // Reads the screen until text has appeared on it.
  bool waitForScreen(std::string_view text) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (screen_.find(text) == std::string::npos) {
      pollfd master{master_, POLLIN, 0};
      if (poll(&master, 1, millisecondsLeft(deadline)) != 1) return false;
      char buffer[256];
      const ssize_t count = read(master_, buffer, sizeof buffer);
      if (count <= 0) return false;
      screen_.append(buffer, count);
    }
    return true;
  }

  void type(std::string_view keys) { writeAll(master_, keys); }

  termios settings() const {
    termios now{};
    tcgetattr(slave_, &now);
    return now;
  }

  ::testing::AssertionResult settingsAsFound() const {
    const termios now = settings();
    if (now.c_iflag == found_.c_iflag && now.c_oflag == found_.c_oflag &&
        now.c_cflag == found_.c_cflag && now.c_lflag == found_.c_lflag &&
        now.c_cc[VMIN] == found_.c_cc[VMIN] && now.c_cc[VTIME] == found_.c_cc[VTIME]) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "iflag " << std::hex << now.c_iflag << " lflag " << now.c_lflag << ", found iflag "
           << found_.c_iflag << " lflag " << found_.c_lflag;
  }

  ::testing::AssertionResult settingsSwitched() const {
    const termios now = settings();
    if ((now.c_lflag & kSwitchedOffLocal) == 0 && (now.c_iflag & kSwitchedOffInput) == 0 &&
        now.c_cc[VMIN] == 0 && now.c_cc[VTIME] == 0 && now.c_oflag == found_.c_oflag &&
        now.c_cflag == found_.c_cflag) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "iflag " << std::hex << now.c_iflag << " lflag " << now.c_lflag << " VMIN "
           << std::dec << int{now.c_cc[VMIN]};
  }

  int master_ = -1;
  int slave_ = -1;
  termios found_{};
  std::string screen_;
};

TEST_F(TerminalConsoleTest, SettingsSwitchedForTheRunAndRestored) {
  auto child = startOnTerminal([](int terminal) {
    std::string keys;
    {
      LinuxConsole console(terminal, terminal);
      writeAll(terminal, "[on]");
      keys += awaitKey(console);
      console.restore();
      console.restore();
      writeAll(terminal, "[restored]");
      awaitLine(terminal);
    }
    {
      LinuxConsole console(terminal, terminal);
      writeAll(terminal, "[again]");
      keys += awaitKey(console);
    }
    writeAll(terminal, "[destroyed]");
    return keys;
  });
  ASSERT_TRUE(waitForScreen("[on]"));
  EXPECT_TRUE(settingsSwitched());
  type("x");
  ASSERT_TRUE(waitForScreen("[restored]"));
  EXPECT_TRUE(settingsAsFound());
  type("go\n");
  ASSERT_TRUE(waitForScreen("[again]"));
  EXPECT_TRUE(settingsSwitched());
  type("y");
  ASSERT_TRUE(waitForScreen("[destroyed]"));
  EXPECT_TRUE(settingsAsFound());
  EXPECT_EQ("xy", child->report());
}

TEST_F(TerminalConsoleTest, EscapeSequenceIsOneKeyAndControlKeysArriveAsTyped) {
  auto child = startOnTerminal([](int terminal) {
    LinuxConsole console(terminal, terminal);
    std::string report = console.interactive() ? "interactive" : "redirected";
    for (int key = 1; key <= 5; ++key) {
      writeAll(terminal, "[" + std::to_string(key) + "]");
      report += "|" + awaitKey(console);
    }
    return report;
  });
  ASSERT_TRUE(waitForScreen("[1]"));
  type(kEsc + "OS");  // F4
  ASSERT_TRUE(waitForScreen("[2]"));
  type("S");
  ASSERT_TRUE(waitForScreen("[3]"));
  type(kEsc);  // alone: nothing follows until the child has taken it
  ASSERT_TRUE(waitForScreen("[4]"));
  type("\r" + byte(3));  // Enter and Ctrl-C: keys, neither a line end nor a signal
  ASSERT_TRUE(waitForScreen("[5]"));
  EXPECT_TRUE(bytesEqual("interactive|" + extended(0x3E) + "|S|" + kEsc + "|\r|" + byte(3),
                         child->report()));
}

TEST_F(TerminalConsoleTest, DiscardTypedAheadDropsWaitingKeys) {
  auto child = startOnTerminal([](int terminal) {
    LinuxConsole console(terminal, terminal);
    writeAll(terminal, "[typing]");
    std::string keys = awaitKey(console);  // takes "a" and holds the ESC "[" read with it
    writeAll(terminal, "[more]");
    awaitInput(terminal);
    console.discardTypedAhead();
    writeAll(terminal, "[discarded]");
    return keys + "|" + awaitKey(console);
  });
  ASSERT_TRUE(waitForScreen("[typing]"));
  type("a" + kEsc + "[");
  ASSERT_TRUE(waitForScreen("[more]"));
  type("bc");
  ASSERT_TRUE(waitForScreen("[discarded]"));
  type("k");
  EXPECT_EQ("a|k", child->report());
}

struct LocaleRow {
  const char* locale;
  bool utf8;
};

// Elsewhere the bytes go out as they are, but for the 8-bit control
// positions 128 to 159 (a caller's cent sign, 155, is CSI there), shown as '?'.
TEST_F(TerminalConsoleTest, CodePage437ShownAsUtf8OnlyInAUtf8Locale) {
  if (!localeExists("C.UTF-8")) GTEST_SKIP() << "no C.UTF-8 locale here";
  const std::string bulletin = byte(201) + byte(205) + byte(187) + sgr(1, 34) + " " + byte(24) +
                               byte(30) + byte(155) + "2J" + byte(129) + byte(159) + byte(160) +
                               "\r\n";
  const std::string message = byte(186) + "Hit" + byte(7) + byte(128) + "\r\n";
  const std::string eightBitShown = byte(201) + byte(205) + byte(187) + sgr(1, 34) + " " +
                                    byte(24) + byte(30) + "?2J??" + byte(160) + "\r\n" + byte(186) +
                                    "Hit" + byte(7) + "?\r\n";
  for (const LocaleRow row :
       {LocaleRow{"C.UTF-8", true}, LocaleRow{"C", false}, LocaleRow{"POSIX", false}}) {
    screen_.clear();
    auto child = startOnTerminal(
        [&](int terminal) {
          LinuxConsole console(terminal, terminal);
          console.streamWrite(bulletin);
          console.writeMessage(message);
          console.clearScreen();
          writeAll(terminal, "[end]");
          return std::string();
        },
        row.locale);
    ASSERT_TRUE(waitForScreen("[end]")) << row.locale;
    const std::string shown =
        row.utf8 ? "╔═╗" + sgr(1, 34) + " ↑▲¢2Jüƒá\r\n" + "║Hit\aÇ\r\n" : eightBitShown;
    EXPECT_TRUE(bytesEqual(shown + kEsc + "[H" + kEsc + "[2J" + "[end]", screen_)) << row.locale;
    child->report();
  }
}

TEST_F(TerminalConsoleTest, SilenceHandsTheTerminalBack) {
  auto child = startOnTerminal([](int terminal) {
    LinuxConsole console(terminal, terminal);
    writeAll(terminal, "[on]");
    awaitKey(console);
    console.silence();
    console.streamWrite("hidden");
    console.writeMessage("hidden");
    console.clearScreen();
    writeAll(terminal, "[silent]");
    awaitInput(terminal);  // the caller's line has input now
    std::string report = "key<" + console.pollKey() + ">";
    report += console.keyboardEnded() ? " ended" : " not ended";
    report += " fd " + std::to_string(console.keyboardPollFd());
    report += " line<" + awaitLine(terminal) + ">";
    return report;
  });
  ASSERT_TRUE(waitForScreen("[on]"));
  EXPECT_TRUE(settingsSwitched());
  type("g");
  ASSERT_TRUE(waitForScreen("[silent]"));
  EXPECT_TRUE(bytesEqual("[on][silent]", screen_));
  EXPECT_TRUE(settingsAsFound());
  type("q\n");
  EXPECT_EQ("key<> not ended fd -1 line<q\n>", child->report());
}

// A process that is not in the terminal's foreground leaves its settings
// alone: touching them from the background would stop it.
TEST_F(TerminalConsoleTest, BackgroundProcessLeavesTheSettingsAlone) {
  auto child = startOnTerminal([](int terminal) -> std::string {
    const pid_t background = fork();
    if (background == 0) {
      setpgid(0, 0);
      { LinuxConsole console(terminal, terminal); }
      _exit(0);
    }
    int status = 0;
    waitpid(background, &status, WUNTRACED);
    if (WIFSTOPPED(status)) {
      kill(background, SIGKILL);
      waitpid(background, &status, 0);
      return "stopped";
    }
    return "ran";
  });
  EXPECT_EQ("ran", child->report());
  EXPECT_TRUE(settingsAsFound());
}

// The test process does not have the terminal as its controlling terminal:
// it is in no foreground, so the settings stay as they are.
TEST_F(TerminalConsoleTest, TerminalOfAnotherSessionIsLeftAlone) {
  LinuxConsole console(slave_, slave_);
  EXPECT_TRUE(console.interactive());
  EXPECT_TRUE(settingsAsFound());
}

class Pipe {
 public:
  Pipe() {
    int ends[2];
    if (pipe(ends) == 0) {
      readEnd = ends[0];
      writeEnd = ends[1];
    }
  }
  ~Pipe() {
    closeRead();
    closeWrite();
  }
  void closeRead() {
    if (readEnd >= 0) close(readEnd);
    readEnd = -1;
  }
  void closeWrite() {
    if (writeEnd >= 0) close(writeEnd);
    writeEnd = -1;
  }
  int readEnd = -1;
  int writeEnd = -1;
};

TEST(PipedConsole, EachByteIsOneKeyUntilTheInputEnds) {
  Pipe keyboard;
  Pipe screen;
  LinuxConsole console(keyboard.readEnd, screen.writeEnd);
  EXPECT_FALSE(console.interactive());
  EXPECT_EQ("", console.pollKey());
  EXPECT_FALSE(console.keyboardEnded());
  EXPECT_EQ(keyboard.readEnd, console.keyboardPollFd());

  writeAll(keyboard.writeEnd, "a" + kEsc + "OS");
  keyboard.closeWrite();
  std::string keys;
  for (int i = 0; i < 4; ++i) keys += console.pollKey() + "|";
  EXPECT_TRUE(bytesEqual("a|" + kEsc + "|O|S|", keys));
  EXPECT_FALSE(console.keyboardEnded());
  EXPECT_EQ("", console.pollKey());
  EXPECT_TRUE(console.keyboardEnded());
  EXPECT_EQ(-1, console.keyboardPollFd());
  EXPECT_EQ("", console.pollKey());
}

TEST(PipedConsole, DevNullKeyboardEndsAtOnceAndClosedOneIsAbsent) {
  const int devNull = open("/dev/null", O_RDONLY);
  ASSERT_GE(devNull, 0);
  {
    LinuxConsole console(devNull, devNull);
    EXPECT_EQ("", console.pollKey());
    EXPECT_TRUE(console.keyboardEnded());
  }
  close(devNull);
  LinuxConsole absent(devNull, devNull);
  EXPECT_TRUE(absent.keyboardEnded());
  EXPECT_EQ(-1, absent.keyboardPollFd());
  EXPECT_EQ("", absent.pollKey());
}

// A screen that is no terminal gets the bytes as they are, even when the
// locale speaks UTF-8.
TEST(PipedConsole, ScreenThatIsNoTerminalGetsBytesUnchanged) {
  if (!localeExists("C.UTF-8")) GTEST_SKIP() << "no C.UTF-8 locale here";
  Pipe screen;
  const std::string bytes = byte(201) + byte(24) + sgr(1, 34) + byte(176) + byte(155) + "\r\n";
  const int screenEnd = screen.writeEnd;
  Child child(
      [&] {
        LinuxConsole console(-1, screenEnd);
        console.streamWrite(bytes);
        console.writeMessage(bytes);
        console.clearScreen();
        return std::string();
      },
      Child::Options{-1, screen.readEnd, "C.UTF-8"});
  EXPECT_EQ("", child.report());
  screen.closeWrite();
  EXPECT_TRUE(bytesEqual(bytes + bytes + kEsc + "[H" + kEsc + "[2J", readAll(screen.readEnd)));
}

struct SignalRow {
  int signal;
  bool screenStays;
};

// SIGHUP takes the whole console away; SIGTERM and SIGINT end the keyboard
// but leave the screen for the end of the run.
TEST(PipedConsole, SignalsEndTheKeyboard) {
  for (const SignalRow row :
       {SignalRow{SIGHUP, false}, SignalRow{SIGTERM, true}, SignalRow{SIGINT, true}}) {
    Pipe keyboard;
    Pipe screen;
    const int keyboardEnd = keyboard.readEnd;
    const int screenEnd = screen.writeEnd;
    Child child(
        [&] {
          installSignalHandlers();
          LinuxConsole console(keyboardEnd, screenEnd);
          writeAll(keyboard.writeEnd, "k");
          raise(row.signal);
          console.streamWrite("shown");
          console.clearScreen();
          std::string report = console.keyboardEnded() ? "ended" : "not ended";
          report +=
              " key<" + console.pollKey() + "> fd " + std::to_string(console.keyboardPollFd());
          return report;
        },
        Child::Options{});
    EXPECT_EQ("ended key<> fd -1", child.report()) << strsignal(row.signal);
    screen.closeWrite();
    const std::string shown = row.screenStays ? "shown" + kEsc + "[H" + kEsc + "[2J" : "";
    EXPECT_TRUE(bytesEqual(shown, readAll(screen.readEnd))) << strsignal(row.signal);
  }
}

}  // namespace
}  // namespace callroll
