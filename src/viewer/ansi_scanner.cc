/*
 * Splits a byte stream into tokens for text, line controls and a small set of ANSI sequences.
 * scanAnsi tries a sequence at each ESC and otherwise takes one byte at a time, so input it does
 * not support comes out as visible text and is not dropped. Neighbouring text is merged into one
 * token.
 */
#include "viewer/ansi_scanner.h"

#include <optional>

namespace callroll {
namespace {

constexpr char kEsc = '\x1b';
// Checked after each digit, which also keeps the value from overflowing on a long run of digits.
constexpr int kLargestParameter = 999;  // more digits than any colour needs

bool shownInCaretNotation(unsigned char byte) {
  return byte == 7 || byte == 8 || byte == 9 || byte == 27;
}

bool supportedGraphicsParameter(int value) {
  return value == 0 || value == 1 || (value >= 30 && value <= 37) || (value >= 40 && value <= 47);
}

struct Sequence {
  AnsiToken token;
  std::size_t length = 0;
};

// ESC "[" digits and ";" "m", each parameter of the subset; empty ones are 0.
std::optional<Sequence> graphicsSequence(std::string_view rest) {
  AnsiToken token{AnsiTokenKind::SetGraphics, {}, {}};
  int value = 0;
  // Starts after ESC and "[". For ESC "[1;31m" the parameters are 1 and 31 and the length is 7;
  // ESC "[m" gives a single 0.
  for (std::size_t i = 2; i < rest.size(); ++i) {
    const char c = rest[i];
    if (c >= '0' && c <= '9') {
      value = value * 10 + (c - '0');
      if (value > kLargestParameter) return std::nullopt;
    } else if (c == ';' || c == 'm') {
      if (!supportedGraphicsParameter(value)) return std::nullopt;
      token.parameters.push_back(value);
      value = 0;
      if (c == 'm') return Sequence{token, i + 1};
    } else {
      return std::nullopt;
    }
  }
  // The bytes ended before an "m", so an unfinished sequence is treated as text.
  return std::nullopt;
}

// The sequence of the subset that rest opens with (rest starts with ESC).
std::optional<Sequence> sequenceAt(std::string_view rest) {
  if (rest.size() < 3 || rest[1] != '[') return std::nullopt;
  if (rest.substr(0, 4) == "\x1b[2J") return Sequence{{AnsiTokenKind::ClearScreen, {}, {}}, 4};
  if (rest[2] == 's') return Sequence{{AnsiTokenKind::SaveCursor, {}, {}}, 3};
  if (rest[2] == 'u') return Sequence{{AnsiTokenKind::RestoreCursor, {}, {}}, 3};
  return graphicsSequence(rest);
}

void appendText(std::vector<AnsiToken>& tokens, std::string_view text) {
  if (tokens.empty() || tokens.back().kind != AnsiTokenKind::Text) {
    tokens.push_back({AnsiTokenKind::Text, {}, {}});
  }
  tokens.back().text += text;
}

}  // namespace

std::vector<AnsiToken> scanAnsi(std::string_view bytes) {
  std::vector<AnsiToken> tokens;
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte == kEsc) {
      // Without a match just the ESC is consumed, as "^[", and the rest is scanned as usual: ESC
      // "[99m" becomes the text "^[[99m".
      if (const auto sequence = sequenceAt(bytes.substr(i))) {
        tokens.push_back(sequence->token);
        i += sequence->length;
        continue;
      }
    }
    if (byte == '\r') {
      tokens.push_back({AnsiTokenKind::CarriageReturn, {}, {}});
    } else if (byte == '\n') {
      tokens.push_back({AnsiTokenKind::LineFeed, {}, {}});
    } else if (byte == '\f') {
      tokens.push_back({AnsiTokenKind::FormFeed, {}, {}});
    } else if (shownInCaretNotation(byte)) {
      appendText(tokens, caretNotation(byte));
    } else {
      appendText(tokens, bytes.substr(i, 1));
    }
    ++i;
  }
  return tokens;
}

std::string caretNotation(unsigned char byte) {
  // Adding 64 turns 7 into "G" and 27 into "[".
  return {'^', static_cast<char>(byte == 127 ? '?' : byte + 64)};
}

}  // namespace callroll
