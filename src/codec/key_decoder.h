#pragma once

// Keys from the bytes a terminal sends. A terminal sends a function or cursor
// key as an escape sequence; the run wants what a DOS keyboard poll gives:
// one byte per key, and an extended key as the byte 0 followed by its scan
// code. F4 arrives as ESC "O" "S", and read byte by byte its "S" would stop a
// showing, so a whole sequence must become one key. Enter arrives as CR,
// CR LF or CR NUL: one key, CR, whichever the terminal sends.

#include <string>
#include <string_view>

namespace callroll {

class KeyDecoder {
 public:
  // Adds bytes read from the terminal after those held.
  void feed(std::string_view bytes);

  // Takes the next whole key from the bytes held: a plain byte; the byte 0
  // and a scan code for an escape sequence (scan code 0 when the sequence
  // names no key the run knows). Empty when nothing is held, or when the held
  // bytes begin a sequence that is not complete yet (see waitingForMore).
  std::string nextKey();

  // True when the held bytes begin an escape sequence, or are a CR, that waits for more:
  // the caller gives the terminal a short time to send the rest, then calls
  // sequenceTimedOut.
  bool waitingForMore() const;

  // No more bytes came in time: a lone ESC is the key 27, a sequence cut
  // short an extended key with scan code 0. Empty when nothing waits.
  std::string sequenceTimedOut();

  // Drops every byte held.
  void clear() { held_.clear(); }

 private:
  std::string held_;
};

}  // namespace callroll
