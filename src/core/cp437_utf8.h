#pragma once

// Code page 437 for a screen that speaks UTF-8. Bulletins are code page 437
// bytes; a Linux terminal with a UTF-8 locale would show their box
// characters as garbage, so the local console (and any tool that shows a
// bulletin) turns them into the same characters in UTF-8.

#include <string>
#include <string_view>

namespace callroll {

// The character code page 437 draws for a byte, as a Unicode code point: the
// screen glyphs for 0 to 31 and 127 (24 is an up arrow, 30 a triangle), ASCII
// for 32 to 126, the accented letters, box and block characters for 128 to 255.
char32_t cp437Character(unsigned char byte);

// True for the control bytes a DOS screen acts on instead of drawing: BEL,
// BS, TAB, LF, FF, CR and ESC.
bool actedOnByDosScreen(unsigned char byte);

// The bytes as UTF-8 text: 128 to 255 become their code page 437 characters;
// with glyphsForControls the other bytes a DOS screen draws as glyphs (those
// below 32 that it does not act on, and 127) do too. Every other byte, and so
// every escape sequence, is passed on unchanged.
std::string cp437ToUtf8(std::string_view bytes, bool glyphsForControls);

}  // namespace callroll
