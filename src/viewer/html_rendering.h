#pragma once

// A bulletin as one self-contained HTML page: the screen a caller's ANSI
// terminal would end up with (screen_grid.h), in the 16 colours of a PC text
// screen on black, in a monospace font, code page 437 as Unicode. The page
// needs nothing else: the styles are inline, no script, no other file. Its
// words (the bulletin's own and the title's) are English.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "core/byte_sink.h"
#include "viewer/list_time.h"

namespace callroll {

// The page's geometry in a window at least kHtmlFullWidth pixels wide,
// fixed so that a screen line stands at a known height: line r (from 0) of
// the screen spans the pixel rows from kHtmlPagePadding + r *
// kHtmlLineHeight, kHtmlLineHeight pixels high. In a narrower window the
// padding is 2% of the width on each side and the font is as large as lets
// 80 columns fill the rest, each line kHtmlLineHeightEms of it high.
inline constexpr int kHtmlPagePadding = 16;
inline constexpr int kHtmlFontSize = 16;
inline constexpr int kHtmlLineHeight = 19;
inline constexpr std::string_view kHtmlLineHeightEms = "1.1875";  // 19 px at 16 px
// 80 columns of the monospace fonts named (0.602 em each), with a little to spare.
inline constexpr std::string_view kHtmlLineEms = "48.2";
inline constexpr int kHtmlFullWidth = 16 * 482 / 10 + 2 * 16;  // 803

// The page's title starts with these words, the board name after them.
inline constexpr std::string_view kHtmlTitleWords = "Last callers \xe2\x80\x93 ";  // an en dash

// The 16 colours as CSS: the 8 normal ones in ANSI order (black, red, green,
// brown, blue, magenta, cyan, light grey), then their bright forms.
inline constexpr std::array<std::string_view, 16> kHtmlPalette = {
    "#000000", "#aa0000", "#00aa00", "#aa5500", "#0000aa", "#aa00aa", "#00aaaa", "#aaaaaa",
    "#555555", "#ff5555", "#55ff55", "#ffff55", "#5555ff", "#ff55ff", "#55ffff", "#ffffff",
};

// The page for bulletin, titled kHtmlTitleWords and boardName (UTF-8 text,
// escaped here), appended to out as it is made; out is not flushed. With
// updated, the page says below the list when the list was last written:
// "Last updated " and the short time, in a <time> element whose datetime is
// the ISO time.
void renderHtml(std::string_view bulletin, std::string_view boardName,
                const std::optional<ListTime>& updated, ByteSink& out);

// Text with &, < and > escaped for HTML.
std::string escapeHtml(std::string_view text);

}  // namespace callroll
