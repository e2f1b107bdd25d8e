// The local console on plain file descriptors.
//
// System calls: isatty, fcntl (is the keyboard open), tcgetpgrp/getpgrp (are
// we in the terminal's foreground), tcgetattr/tcsetattr (single keys, and
// back), tcflush (typed-ahead keys), poll and read (the keyboard, never
// blocking beyond the short wait for the rest of an escape sequence), write
// and poll (the screen); fstat and write of standard error, for a message
// whose screen is no terminal; setlocale/nl_langinfo once, to learn whether
// the screen speaks UTF-8.
//
// Left out: no terminfo or curses (the screen gets the bytes the run writes,
// converted at most to UTF-8), no /dev/tty fallback when standard input or
// output is redirected (a redirected console is simply what it is), the fds'
// O_NONBLOCK flag is never changed (it belongs to an open file shared with
// the board), and output post-processing (OPOST) is left as found.

#include "platform/linux/console/linux_console.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "core/cp437_utf8.h"
#include "core/text.h"
#include "platform/linux/console/locale_charset.h"
#include "platform/linux/process/file_descriptor.h"
#include "platform/linux/process/linux_waiter.h"
#include "platform/linux/process/signals.h"

namespace callroll {
namespace {

// How long an ESC waits for the rest of its sequence. Terminals send a
// sequence in one write; a person cannot type ESC and "[" this fast.
constexpr int kFollowUpMs = 30;
// How long one wait for a stalled screen lasts before it looks at the signals again.
constexpr std::chrono::milliseconds kStalledScreen{100};
constexpr std::string_view kClearScreen = "\x1b[H\x1b[2J";
// Shown for a byte from 128 to 159 on a terminal that does not speak UTF-8:
// such a terminal takes those bytes as 8-bit controls (155 is CSI, so a
// caller named with a cent sign could move or clear the sysop's screen).
// Its own character for them is unknown; none of the box drawing is there.
constexpr char kEightBitControlShown = '?';

bool isEightBitControl(char byte) {
  const auto value = static_cast<unsigned char>(byte);
  return value >= 0x80 && value <= 0x9f;
}

// bytes with every 8-bit control position shown as kEightBitControlShown.
std::string withEightBitControlsShown(std::string_view bytes) {
  std::string shown(bytes);
  for (char& byte : shown) {
    if (isEightBitControl(byte)) byte = kEightBitControlShown;
  }
  return shown;
}

bool inForeground(int terminalFd) {
  const pid_t foreground = tcgetpgrp(terminalFd);
  return foreground != -1 && foreground == getpgrp();
}

}  // namespace

LinuxConsole::LinuxConsole(int keyboardFd, int screenFd, int errorFd)
    : keyboardFd_(keyboardFd),
      screenFd_(screenFd),
      errorFd_(errorFd),
      keyboardIsTerminal_(isatty(keyboardFd) == 1),
      interactive_(keyboardIsTerminal_ && isatty(screenFd) == 1) {
  keyboardOpen_ = fcntl(keyboardFd_, F_GETFL) != -1;
  const bool screenIsTerminal = isatty(screenFd_) == 1;
  utf8Screen_ = screenIsTerminal && environmentLocaleSpeaksUtf8();
  eightBitScreen_ = screenIsTerminal && !utf8Screen_;
  if (keyboardIsTerminal_ && inForeground(keyboardFd_)) switchSettings();
}

LinuxConsole::~LinuxConsole() { restore(); }

void LinuxConsole::switchSettings() {
  termios settings{};
  if (tcgetattr(keyboardFd_, &settings) != 0) return;
  savedSettings_ = settings;
  settings.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | IEXTEN | ISIG);
  settings.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | IXOFF);
  settings.c_cc[VMIN] = 0;
  settings.c_cc[VTIME] = 0;
  installSignalHandlers();  // a signal must find the terminal's settings kept
  faultRestore_.keep(keyboardFd_, savedSettings_);
  settingsSwitched_ = tcsetattr(keyboardFd_, TCSANOW, &settings) == 0;
  if (!settingsSwitched_) faultRestore_.forget();
}

void LinuxConsole::restore() {
  if (!settingsSwitched_) return;
  settingsSwitched_ = false;
  tcsetattr(keyboardFd_, TCSANOW, &savedSettings_);
  faultRestore_.forget();
}

void LinuxConsole::silence() {
  silent_ = true;
  decoder_.clear();
  restore();
}

bool LinuxConsole::keyboardGone() const {
  return silent_ || !keyboardOpen_ || inputEnded_ || hangUpReceived() || terminationRequested();
}

bool LinuxConsole::keyboardEnded() { return !silent_ && keyboardGone(); }

int LinuxConsole::keyboardPollFd() const { return keyboardGone() ? -1 : keyboardFd_; }

bool LinuxConsole::screenGone() const { return silent_ || screenLost_ || hangUpReceived(); }

std::size_t LinuxConsole::readKeyboard(int timeoutMs, char* buffer, std::size_t size) {
  pollfd keyboard{keyboardFd_, POLLIN, 0};
  if (poll(&keyboard, 1, timeoutMs) != 1) return 0;
  if ((keyboard.revents & POLLNVAL) != 0) {
    inputEnded_ = true;
    return 0;
  }
  // POLLHUP and POLLERR are read too: a pipe's last bytes come before its end.
  const ssize_t count = read(keyboardFd_, buffer, size);
  if (count > 0) return static_cast<std::size_t>(count);
  if (count == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) {
    inputEnded_ = true;
  }
  return 0;
}

std::string LinuxConsole::pollKey() {
  if (keyboardGone()) return {};
  if (keyboardIsTerminal_) return pollTerminalKey();
  char byte = 0;
  if (readKeyboard(0, &byte, 1) == 0) return {};
  return std::string(1, byte);
}

std::string LinuxConsole::pollTerminalKey() {
  std::string key = decoder_.nextKey();
  if (!key.empty()) return key;
  char buffer[64];
  decoder_.feed({buffer, readKeyboard(0, buffer, sizeof buffer)});
  key = decoder_.nextKey();
  while (key.empty() && decoder_.waitingForMore()) {
    const std::size_t count = readKeyboard(kFollowUpMs, buffer, sizeof buffer);
    if (count == 0) return decoder_.sequenceTimedOut();
    decoder_.feed({buffer, count});
    key = decoder_.nextKey();
  }
  return key;
}

void LinuxConsole::discardTypedAhead() {
  if (keyboardGone()) return;
  decoder_.clear();
  if (keyboardIsTerminal_) tcflush(keyboardFd_, TCIFLUSH);
}

void LinuxConsole::streamWrite(std::string_view bytes) {
  if (screenGone()) return;
  if (utf8Screen_) {
    writeScreen(cp437ToUtf8(bytes, true));
  } else if (eightBitScreen_ && std::any_of(bytes.begin(), bytes.end(), isEightBitControl)) {
    writeScreen(withEightBitControlsShown(bytes));
  } else {
    writeScreen(bytes);
  }
}

void LinuxConsole::writeMessage(std::string_view text) { streamWrite(text); }

void LinuxConsole::tellBoard(std::string_view line) {
  if (isatty(screenFd_) == 1) return;
  struct stat screen {};
  struct stat errors {};
  if (fstat(errorFd_, &errors) != 0) return;
  if (fstat(screenFd_, &screen) == 0 && screen.st_dev == errors.st_dev &&
      screen.st_ino == errors.st_ino) {
    return;
  }
  installSignalHandlers();  // standard error may be a pipe whose writes stall
  (void)writeAll(errorFd_, std::string(line) + "\n");
}

void LinuxConsole::clearScreen() {
  if (!screenGone()) writeScreen(kClearScreen);
}

void LinuxConsole::writeScreen(std::string_view bytes) {
  const int error = writeAll(screenFd_, bytes, [this](int stall) {
    // A screen that stalls must not hold a process that is told to end.
    if (terminationRequested() || hangUpReceived()) return false;
    if (stall != EAGAIN) return true;
    pollfd screen{screenFd_, POLLOUT, 0};
    return sleepUntilReady(&screen, 1, kStalledScreen, true) == Wake::Input;
  });
  // A screen the process gave up on once while told to end gets nothing
  // more: every later write would stall again, with no signal left to end it.
  if (error == EPIPE || error == EIO || error == EINTR || error == EAGAIN) screenLost_ = true;
}

}  // namespace callroll
