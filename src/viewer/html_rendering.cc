#include "viewer/html_rendering.h"

#include <array>
#include <cstdint>
#include <string>

#include "core/cp437_utf8.h"
#include "viewer/screen_grid.h"

namespace callroll {

namespace {

std::string pixels(int count) { return std::to_string(count) + "px"; }

// Foregrounds are classes f0 to f15, backgrounds b0 to b7. Narrower than
// kHtmlFullWidth, the padding and the font shrink with the width, so that a
// phone shows all 80 columns without the page scrolling sideways; a font
// wider than expected scrolls inside the list's own box, never the page.
std::string styleSheet() {
  const std::string black(kHtmlPalette[0]);
  const std::string padding = "min(" + pixels(kHtmlPagePadding) + ",2vw)";
  std::string css = "html,body{margin:0;background:" + black +
                    ";-webkit-text-size-adjust:100%;text-size-adjust:100%}\n";
  css += "pre{margin:0;padding:" + padding +
         ";overflow-x:auto;font-family:\"DejaVu Sans Mono\",\"Liberation Mono\",monospace;"
         "font-size:min(" +
         pixels(kHtmlFontSize) + ",calc((100vw - 2 * " + padding + ") / " +
         std::string(kHtmlLineEms) + "));line-height:" + std::string(kHtmlLineHeightEms) +
         ";color:" + std::string(kHtmlPalette[7]) + ";background:" + black + "}\n";
  for (std::size_t colour = 0; colour < 16; ++colour) {
    css += ".f" + std::to_string(colour) + "{color:" + std::string(kHtmlPalette[colour]) + "}\n";
  }
  for (std::size_t colour = 0; colour < 8; ++colour) {
    css +=
        ".b" + std::to_string(colour) + "{background:" + std::string(kHtmlPalette[colour]) + "}\n";
  }
  return css;
}

// The run's classes, none in the default colours.
std::string classesOf(const CellColours& colours) {
  std::string classes;
  if (colours.foreground != 7 || colours.bright) {
    classes += "f" + std::to_string(colours.foreground + (colours.bright ? 8 : 0));
  }
  if (colours.background != 0) {
    if (!classes.empty()) classes += ' ';
    classes += "b" + std::to_string(colours.background);
  }
  return classes;
}

// The classes of every colouring, made once: a full list has tens of
// thousands of runs in a few colourings.
const std::string& classesFor(const CellColours& colours) {
  static const std::array<std::string, 128> classes = [] {
    std::array<std::string, 128> made;
    for (std::size_t key = 0; key < made.size(); ++key) {
      made[key] = classesOf({static_cast<std::uint8_t>(key & 7),
                             static_cast<std::uint8_t>(key >> 4), (key & 8) != 0});
    }
    return made;
  }();
  return classes[colours.foreground | (colours.bright ? 8 : 0) | colours.background << 4];
}

// text with &, < and > escaped; the parts between them go through put,
// each at once.
template <typename Put>
void appendEscaped(std::string_view text, std::string& out, Put put) {
  std::size_t unchanged = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '&' && c != '<' && c != '>') continue;
    put(text.substr(unchanged, i - unchanged));
    out += c == '&' ? "&amp;" : c == '<' ? "&lt;" : "&gt;";
    unchanged = i + 1;
  }
  put(text.substr(unchanged));
}

// Code page 437 text as UTF-8, escaped.
void appendHtmlText(std::string_view text, std::string& out) {
  appendEscaped(text, out, [&](std::string_view part) { appendCp437AsUtf8(part, true, out); });
}

void appendRun(const TextRun& run, std::string& out) {
  if (run.colours == CellColours{}) return appendHtmlText(run.text, out);
  out += "<span class=\"";
  out += classesFor(run.colours);
  out += "\">";
  appendHtmlText(run.text, out);
  out += "</span>";
}

}  // namespace

std::string escapeHtml(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  appendEscaped(text, escaped, [&](std::string_view part) { escaped += part; });
  return escaped;
}

void renderHtml(std::string_view bulletin, std::string_view boardName,
                const std::optional<ListTime>& updated, ByteSink& out) {
  out.appendParts(
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>",
      escapeHtml(std::string(kHtmlTitleWords) + std::string(boardName)),
      // The parser drops the line end right after <pre>, so an empty first
      // row stays.
      "</title>\n<style>\n", styleSheet(), "</style>\n</head>\n<body><pre>\n");
  const ScreenGrid screen = interpretAnsi(bulletin);
  // Each row is made in room kept from row to row.
  std::string row;
  for (std::size_t number = 0; number < screen.rowCount(); ++number) {
    row.clear();
    for (const TextRun& run : screen.rowRuns(number)) appendRun(run, row);
    row += '\n';
    out.append(row);
  }
  out.append("</pre>");
  if (updated) {
    out.appendParts("<p style=\"margin:0 ", pixels(kHtmlPagePadding),
                    ";font-family:sans-serif;font-size:small;color:", kHtmlPalette[7],
                    "\">Last updated <time datetime=\"", isoListTime(*updated), "\">",
                    shortListTime(*updated), "</time></p>");
  }
  out.append("</body>\n</html>\n");
}

}  // namespace callroll
