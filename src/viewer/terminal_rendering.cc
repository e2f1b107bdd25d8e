#include "viewer/terminal_rendering.h"

#include <array>
#include <string>

#include "core/cp437_utf8.h"
#include "viewer/ansi_scanner.h"

namespace callroll {
namespace {

constexpr std::string_view kClear = "\x1b[H\x1b[2J";
constexpr std::string_view kReset = "\x1b[0m";

// The parameters' values, each at most two digits, joined by ";".
void appendGraphicsSequence(const GraphicsParameters& parameters, ByteSink& out) {
  out.append("\x1b[");
  bool first = true;
  parameters.forEach([&](int value) {
    if (!first) out.append(";");
    first = false;
    const std::array<char, 2> digits = {static_cast<char>('0' + value / 10),
                                        static_cast<char>('0' + value % 10)};
    out.append(value >= 10 ? std::string_view(digits.data(), 2) : std::string_view(&digits[1], 1));
  });
  out.append("m");
}

class TerminalOutput final : public AnsiTokenSink {
 public:
  explicit TerminalOutput(ByteSink& out) : out_(out) {}

  // Ends the output, once every token is taken.
  void finish() {
    if (coloured_) out_.append(kReset);
  }

  void take(const AnsiToken& token) override {
    switch (token.kind) {
      case AnsiTokenKind::Text:
        converted_.clear();
        appendCp437AsUtf8(token.text, true, converted_);
        out_.append(converted_);
        break;
      case AnsiTokenKind::CarriageReturn:
        out_.append("\r");
        break;
      case AnsiTokenKind::LineFeed:
        out_.append("\n");
        break;
      case AnsiTokenKind::FormFeed:
      case AnsiTokenKind::ClearScreen:
        out_.append(kClear);
        break;
      case AnsiTokenKind::SetGraphics:
        appendGraphicsSequence(token.parameters, out_);
        coloured_ = true;
        break;
      case AnsiTokenKind::SaveCursor:
        out_.append("\x1b[s");
        break;
      case AnsiTokenKind::RestoreCursor:
        out_.append("\x1b[u");
        break;
    }
  }

 private:
  ByteSink& out_;
  // A text token as UTF-8, in room kept from token to token.
  std::string converted_;
  bool coloured_ = false;
};

}  // namespace

void renderTerminal(std::string_view bulletin, ByteSink& out) {
  TerminalOutput output(out);
  scanAnsi(bulletin, output);
  output.finish();
}

}  // namespace callroll
