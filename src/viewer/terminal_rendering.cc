#include "viewer/terminal_rendering.h"

#include "core/cp437_utf8.h"
#include "viewer/ansi_scanner.h"

namespace callroll {
namespace {

constexpr std::string_view kClear = "\x1b[H\x1b[2J";
constexpr std::string_view kReset = "\x1b[0m";

// The parameters' values, each at most two digits, joined by ";".
void appendGraphicsSequence(const GraphicsParameters& parameters, std::string& out) {
  out += "\x1b[";
  bool first = true;
  parameters.forEach([&](int value) {
    if (!first) out += ';';
    first = false;
    if (value >= 10) out += static_cast<char>('0' + value / 10);
    out += static_cast<char>('0' + value % 10);
  });
  out += 'm';
}

class TerminalOutput final : public AnsiTokenSink {
 public:
  explicit TerminalOutput(std::size_t expectedSize) { out_.reserve(expectedSize); }

  // The whole output, once every token is taken.
  std::string finished() {
    if (coloured_) out_ += kReset;
    return std::move(out_);
  }

  void take(const AnsiToken& token) override {
    switch (token.kind) {
      case AnsiTokenKind::Text:
        appendCp437AsUtf8(token.text, true, out_);
        break;
      case AnsiTokenKind::CarriageReturn:
        out_ += '\r';
        break;
      case AnsiTokenKind::LineFeed:
        out_ += '\n';
        break;
      case AnsiTokenKind::FormFeed:
      case AnsiTokenKind::ClearScreen:
        out_ += kClear;
        break;
      case AnsiTokenKind::SetGraphics:
        appendGraphicsSequence(token.parameters, out_);
        coloured_ = true;
        break;
      case AnsiTokenKind::SaveCursor:
        out_ += "\x1b[s";
        break;
      case AnsiTokenKind::RestoreCursor:
        out_ += "\x1b[u";
        break;
    }
  }

 private:
  std::string out_;
  bool coloured_ = false;
};

}  // namespace

std::string renderTerminal(std::string_view bulletin) {
  // A list's box characters take three bytes each in UTF-8 where the
  // escape sequences lose nothing: about an eighth more in all.
  TerminalOutput output(bulletin.size() + bulletin.size() / 4);
  scanAnsi(bulletin, output);
  return output.finished();
}

}  // namespace callroll
