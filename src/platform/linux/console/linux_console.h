#pragma once

// The local console on Linux: the sysop's screen and keyboard, normally
// standard output and standard input.

#include <termios.h>

#include <string>
#include <string_view>

#include "codec/key_decoder.h"
#include "platform/console.h"
#include "platform/linux/process/fault_restore.h"

namespace callroll {

class LinuxConsole : public Console {
 public:
  // A keyboard that is a terminal in whose foreground the process runs is
  // switched at once to taking single keys (no echo, no line editing, Ctrl-C
  // and Ctrl-S as keys, Enter as CR) until restore(). Neither fd is closed.
  explicit LinuxConsole(int keyboardFd = 0, int screenFd = 1, int errorFd = 2);
  ~LinuxConsole() override;
  LinuxConsole(const LinuxConsole&) = delete;
  LinuxConsole& operator=(const LinuxConsole&) = delete;

  // On a terminal whose locale speaks UTF-8, code page 437 bytes are shown as
  // their characters (see cp437ToUtf8); on any other terminal the bytes go
  // out as given but for 128 to 159, which it would obey as 8-bit controls
  // and which are shown as '?'; on a pipe or file they all go out as given.
  // Nothing goes out once the screen has gone (EPIPE, EIO, SIGHUP), once a
  // write to a stalled screen gave way to SIGHUP or to the process being
  // told to end, or after silence().
  void streamWrite(std::string_view bytes) override;
  void clearScreen() override;
  void writeMessage(std::string_view text) override;
  // On errorFd, with LF, when the screen is no terminal and errorFd is not
  // the screen's own file.
  void tellBoard(std::string_view line) override;

  // On a terminal a whole escape sequence is one extended key, and a lone ESC
  // is the key 27 once about 30 ms pass without a follow-up byte (a poll's
  // only wait); elsewhere each byte is a key. Empty once the keyboard has
  // ended or is silent.
  std::string pollKey() override;
  // True after the end of input, after SIGHUP, SIGTERM or SIGINT, and for a
  // keyboard fd that is not open; never after silence().
  bool keyboardEnded() override;
  void discardTypedAhead() override;
  // False from silence() on: the terminal is then the caller's, not the sysop's.
  bool interactive() override { return interactive_ && !silent_; }

  // From now on the screen gets nothing and the keyboard is not polled, and
  // the terminal's settings are restored at once: the caller's line is the
  // terminal then, and takes it over.
  void silence();
  // The fd a wait should watch for keys; -1 when the keyboard has ended, is
  // silent or is absent.
  int keyboardPollFd() const;
  // Puts the keyboard terminal's settings back as they were found. Idempotent
  // and async-signal-safe.
  void restore();

 private:
  void switchSettings();
  bool keyboardGone() const;
  bool screenGone() const;
  // Reads up to size bytes once the keyboard has input, waiting at most
  // timeoutMs for it; 0 when nothing came. Notes the end of input.
  std::size_t readKeyboard(int timeoutMs, char* buffer, std::size_t size);
  std::string pollTerminalKey();
  void writeScreen(std::string_view bytes);

  const int keyboardFd_;
  const int screenFd_;
  const int errorFd_;
  const bool keyboardIsTerminal_;
  const bool interactive_;
  bool utf8Screen_ = false;
  bool eightBitScreen_ = false;  // a terminal that does not speak UTF-8
  bool keyboardOpen_ = false;
  bool inputEnded_ = false;
  bool screenLost_ = false;
  bool silent_ = false;
  bool settingsSwitched_ = false;
  termios savedSettings_{};
  FaultRestore faultRestore_;  // savedSettings_, while they are switched
  KeyDecoder decoder_;
};

}  // namespace callroll
