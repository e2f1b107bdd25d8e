#include "viewer/terminal_rendering.h"

#include "core/cp437_utf8.h"
#include "viewer/ansi_scanner.h"

namespace callroll {
namespace {

constexpr std::string_view kClear = "\x1b[H\x1b[2J";
constexpr std::string_view kReset = "\x1b[0m";

std::string graphicsSequence(const std::vector<int>& parameters) {
  std::string sequence = "\x1b[";
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    if (i > 0) sequence += ';';
    sequence += std::to_string(parameters[i]);
  }
  return sequence + "m";
}

}  // namespace

std::string renderTerminal(std::string_view bulletin) {
  std::string out;
  bool coloured = false;
  for (const AnsiToken& token : scanAnsi(bulletin)) {
    switch (token.kind) {
      case AnsiTokenKind::Text:
        out += cp437ToUtf8(token.text, true);
        break;
      case AnsiTokenKind::CarriageReturn:
        out += '\r';
        break;
      case AnsiTokenKind::LineFeed:
        out += '\n';
        break;
      case AnsiTokenKind::FormFeed:
      case AnsiTokenKind::ClearScreen:
        out += kClear;
        break;
      case AnsiTokenKind::SetGraphics:
        out += graphicsSequence(token.parameters);
        coloured = true;
        break;
      case AnsiTokenKind::SaveCursor:
        out += "\x1b[s";
        break;
      case AnsiTokenKind::RestoreCursor:
        out += "\x1b[u";
        break;
    }
  }
  if (coloured) out += kReset;
  return out;
}

}  // namespace callroll
