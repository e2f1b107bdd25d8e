#pragma once

// The local console: the sysop's screen and keyboard. Three channels: the
// console stream (a showing of a bulletin, bytes passed on as they are), the
// direct operations (clearing the screen, message lines) and the keyboard.
// Abstract so that the run's tests can record every byte and script keys.

#include <string>
#include <string_view>

namespace callroll {

class Console {
 public:
  virtual ~Console() = default;

  // The console stream.
  virtual void streamWrite(std::string_view bytes) = 0;

  // Empties the screen and homes the cursor.
  virtual void clearScreen() = 0;
  // Writes text straight to the screen where the cursor stands.
  virtual void writeMessage(std::string_view text) = 0;
  // Tells a screen's message as one line (no line end) where a board keeps
  // a door's output, when the screen is no terminal a sysop watches: a
  // board that sends the door's screen to /dev/null or to its log keeps
  // standard error. Nothing where the screen is a terminal.
  virtual void tellBoard(std::string_view line) = 0;

  // Returns at once: the next key, or empty when no key waits. A key is one
  // byte; an extended key (a function or cursor key) is the byte 0 followed
  // by its scan code.
  virtual std::string pollKey() = 0;
  // True once the keyboard can give no more keys: its input has ended, the
  // terminal has gone, or the process has been told to end.
  virtual bool keyboardEnded() = 0;
  // Drops every key typed ahead.
  virtual void discardTypedAhead() = 0;

  // True when both the keyboard and the screen are a terminal, not
  // redirected, that is the sysop's: never while the caller's line is the
  // terminal and the console is silent.
  virtual bool interactive() = 0;
};

}  // namespace callroll
