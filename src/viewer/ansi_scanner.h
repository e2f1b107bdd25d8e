#pragma once

// The part of ANSI that bulletins use, read from code page 437 bytes:
// ESC[...m with the parameters 0, 1, 30-37 and 40-47, ESC[2J, ESC[s, ESC[u,
// CR, LF and FF. Everything else is drawn: the other control bytes as the
// glyphs a DOS screen shows for them, except BEL, BS, TAB and an ESC that
// opens no sequence of the subset, which a viewer must not act on and which
// show in caret notation (an unknown ESC[5m reads "^[[5m"). So a file can
// never send a sequence of its own to the sysop's terminal.
//
// The tokens are handed on one at a time and point into the bytes scanned,
// so that a list of thousands of lines is read without a copy of its text.

#include <string>
#include <string_view>

namespace callroll {

enum class AnsiTokenKind {
  Text,            // bytes to draw, one cell each
  CarriageReturn,  // to the start of the line
  LineFeed,        // one line down
  FormFeed,        // clears the screen, as the plain bulletin's clear code
  SetGraphics,     // ESC[...m
  ClearScreen,     // ESC[2J
  SaveCursor,      // ESC[s
  RestoreCursor,   // ESC[u
};

// A graphics sequence's parameters, each one 0, 1, 30-37 or 40-47, as the
// text between its "[" and "m": digits and ";", an empty parameter 0 (ESC[m
// has the one parameter 0).
class GraphicsParameters {
 public:
  GraphicsParameters() = default;
  explicit GraphicsParameters(std::string_view text) : text_(text) {}

  // Calls take with each parameter's value, in order.
  template <typename Take>
  void forEach(Take take) const {
    int value = 0;
    for (const char c : text_) {
      if (c == ';') {
        take(value);
        value = 0;
      } else {
        value = value * 10 + (c - '0');
      }
    }
    take(value);
  }

 private:
  std::string_view text_;
};

struct AnsiToken {
  AnsiTokenKind kind = AnsiTokenKind::Text;
  // Text: code page 437 bytes, no CR, LF, FF, BEL, BS, TAB, ESC. They lie in
  // the bytes scanned, or for a byte shown in caret notation in a table of
  // the scanner's own; neighbouring drawn bytes may come as several tokens.
  std::string_view text;
  GraphicsParameters parameters;  // SetGraphics
};

// Takes the tokens of a scan, in order; each is valid for the call alone.
class AnsiTokenSink {
 public:
  virtual void take(const AnsiToken& token) = 0;

 protected:
  ~AnsiTokenSink() = default;
};

// Hands the tokens of bytes to sink in order.
void scanAnsi(std::string_view bytes, AnsiTokenSink& sink);

// A control byte (below 32, or 127) as "^" and the character 64 above it:
// "^B" for 2, "^[" for ESC, "^?" for 127.
std::string_view caretNotation(unsigned char byte);

}  // namespace callroll
