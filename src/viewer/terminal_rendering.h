#pragma once

// A bulletin for a modern UTF-8 terminal, shown as a caller's ANSI terminal
// shows it: code page 437 as UTF-8, the sequences of the subset kept, a
// clear (ESC[2J or FF) sent as ESC[H ESC[2J, since a modern terminal's
// ESC[2J leaves the cursor where it was and its FF is a line feed.

#include <string_view>

#include "core/byte_sink.h"

namespace callroll {

// The bytes for the terminal; the other control bytes and ESCs are drawn as
// the scanner says (ansi_scanner.h), appended to out as they are made; out
// is not flushed. Ends with ESC[0m when it set colours, so that the
// terminal is left in its own colours.
void renderTerminal(std::string_view bulletin, ByteSink& out);

}  // namespace callroll
