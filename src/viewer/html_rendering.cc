#include "viewer/html_rendering.h"

#include <string>

#include "core/cp437_utf8.h"
#include "viewer/ansi_scanner.h"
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

std::string runHtml(const TextRun& run) {
  const std::string text = escapeHtml(cp437ToUtf8(run.text, true));
  const std::string classes = classesOf(run.colours);
  if (classes.empty()) return text;
  return "<span class=\"" + classes + "\">" + text + "</span>";
}

}  // namespace

std::string escapeHtml(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

std::string renderHtml(std::string_view bulletin, std::string_view boardName,
                       const std::optional<ListTime>& updated) {
  std::string page =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>";
  page += escapeHtml(std::string(kHtmlTitleWords) + std::string(boardName));
  // The parser drops the line end right after <pre>, so an empty first row stays.
  page += "</title>\n<style>\n" + styleSheet() + "</style>\n</head>\n<body><pre>\n";
  for (const std::vector<TextRun>& row : rowRuns(interpretAnsi(scanAnsi(bulletin)))) {
    for (const TextRun& run : row) page += runHtml(run);
    page += '\n';
  }
  page += "</pre>";
  if (updated) {
    page += "<p style=\"margin:0 " + pixels(kHtmlPagePadding) +
            ";font-family:sans-serif;font-size:small;color:" + std::string(kHtmlPalette[7]) +
            "\">Last updated <time datetime=\"" + isoListTime(*updated) + "\">" +
            shortListTime(*updated) + "</time></p>";
  }
  page += "</body>\n</html>\n";
  return page;
}

}  // namespace callroll
