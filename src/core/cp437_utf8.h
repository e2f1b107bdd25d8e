#pragma once

// Code page 437 for a screen that speaks UTF-8, and UTF-8 text taken into
// code page 437. Bulletins are code page 437 bytes; a Linux terminal with a
// UTF-8 locale would show their box characters as garbage, so the local
// console (and any tool that shows a bulletin) turns them into the same
// characters in UTF-8. The other way round, modern boards write a caller's
// name as it was typed, in UTF-8, and sysops edit the board name with UTF-8
// editors: such text is taken into code page 437 before it reaches a list.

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
// The same appended to out.
void appendCp437AsUtf8(std::string_view bytes, bool glyphsForControls, std::string& out);

// Text from outside as code page 437. Text that is valid UTF-8 (shortest
// forms only, no surrogates, nothing past U+10FFFF) has each character that
// code page 437 holds in its bytes 128 to 255 replaced by that byte and every
// other character beyond ASCII by '?'. Any other text, a byte sequence that
// is not UTF-8 anywhere in it, is taken to be code page 437 already and comes
// back unchanged, as does plain ASCII.
std::string cp437FromUtf8(std::string_view text);

}  // namespace callroll
