#pragma once

// The part of ANSI that bulletins use, read from code page 437 bytes:
// ESC[...m with the parameters 0, 1, 30-37 and 40-47, ESC[2J, ESC[s, ESC[u,
// CR, LF and FF. Everything else is drawn: the other control bytes as the
// glyphs a DOS screen shows for them, except BEL, BS, TAB and an ESC that
// opens no sequence of the subset, which a viewer must not act on and which
// show in caret notation (an unknown ESC[5m reads "^[[5m"). So a file can
// never send a sequence of its own to the sysop's terminal.

#include <string>
#include <string_view>
#include <vector>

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

struct AnsiToken {
  AnsiTokenKind kind = AnsiTokenKind::Text;
  std::string text;             // Text: code page 437 bytes, no CR, LF, FF, BEL, BS, TAB, ESC
  std::vector<int> parameters;  // SetGraphics: each one 0, 1, 30-37 or 40-47; ESC[m gives 0

  bool operator==(const AnsiToken&) const = default;
};

// The tokens of bytes in order; neighbouring drawn bytes form one Text token.
std::vector<AnsiToken> scanAnsi(std::string_view bytes);

// A control byte (below 32, or 127) as "^" and the character 64 above it:
// "^B" for 2, "^[" for ESC, "^?" for 127.
std::string caretNotation(unsigned char byte);

}  // namespace callroll
