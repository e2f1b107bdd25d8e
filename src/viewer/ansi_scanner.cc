#include "viewer/ansi_scanner.h"

#include <array>
#include <cstddef>

namespace callroll {
namespace {

constexpr char kEsc = '\x1b';
// Checked after each digit, which also keeps the value from overflowing on a long run of digits.
constexpr int kLargestParameter = 999;  // more digits than any colour needs

bool shownInCaretNotation(unsigned char byte) {
  return byte == 7 || byte == 8 || byte == 9 || byte == 27;
}

// The bytes that end a run of drawn ones: those acted on and those shown in
// caret notation.
constexpr std::array<bool, 256> kEndsText = [] {
  std::array<bool, 256> ends{};
  for (const unsigned char byte : {7, 8, 9, 10, 12, 13, 27}) ends[byte] = true;
  return ends;
}();

// "^@^A...^_" and then "^?": each control byte's caret notation in two bytes.
constexpr std::array<char, 66> kCaretNotations = [] {
  std::array<char, 66> notations{};
  for (std::size_t byte = 0; byte < 33; ++byte) {
    notations[2 * byte] = '^';
    notations[2 * byte + 1] = static_cast<char>(byte == 32 ? '?' : byte + 64);
  }
  return notations;
}();

bool supportedGraphicsParameter(int value) {
  return value == 0 || value == 1 || (value >= 30 && value <= 37) || (value >= 40 && value <= 47);
}

// The length of ESC "[" digits and ";" "m" at the start of rest, each
// parameter of the subset; 0 when rest opens no such sequence.
std::size_t graphicsSequenceLength(std::string_view rest) {
  int value = 0;
  for (std::size_t i = 2; i < rest.size(); ++i) {
    const char c = rest[i];
    if (c >= '0' && c <= '9') {
      value = value * 10 + (c - '0');
      if (value > kLargestParameter) return 0;
    } else if (c == ';' || c == 'm') {
      if (!supportedGraphicsParameter(value)) return 0;
      value = 0;
      if (c == 'm') return i + 1;
    } else {
      return 0;
    }
  }
  return 0;
}

// The sequence of the subset that rest opens with (rest starts with ESC),
// with its length in bytes; a length of 0 when there is none.
std::size_t sequenceAt(std::string_view rest, AnsiToken& token) {
  if (rest.size() < 3 || rest[1] != '[') return 0;
  if (rest.substr(0, 4) == "\x1b[2J") {
    token = {AnsiTokenKind::ClearScreen, {}, {}};
    return 4;
  }
  if (rest[2] == 's' || rest[2] == 'u') {
    token = {rest[2] == 's' ? AnsiTokenKind::SaveCursor : AnsiTokenKind::RestoreCursor, {}, {}};
    return 3;
  }
  const std::size_t length = graphicsSequenceLength(rest);
  if (length > 0) {
    token = {AnsiTokenKind::SetGraphics, {}, GraphicsParameters(rest.substr(2, length - 3))};
  }
  return length;
}

AnsiTokenKind actedOn(unsigned char byte) {
  if (byte == '\r') return AnsiTokenKind::CarriageReturn;
  return byte == '\n' ? AnsiTokenKind::LineFeed : AnsiTokenKind::FormFeed;
}

}  // namespace

void scanAnsi(std::string_view bytes, AnsiTokenSink& sink) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    std::size_t end = i;
    while (end < bytes.size() && !kEndsText[static_cast<unsigned char>(bytes[end])]) ++end;
    if (end > i) sink.take({AnsiTokenKind::Text, bytes.substr(i, end - i), {}});
    if (end == bytes.size()) return;
    i = end;
    const auto byte = static_cast<unsigned char>(bytes[i]);
    AnsiToken token;
    if (byte == kEsc) {
      if (const std::size_t length = sequenceAt(bytes.substr(i), token); length > 0) {
        sink.take(token);
        i += length;
        continue;
      }
    }
    if (shownInCaretNotation(byte)) {
      sink.take({AnsiTokenKind::Text, caretNotation(byte), {}});
    } else {
      sink.take({actedOn(byte), {}, {}});
    }
    ++i;
  }
}

std::string_view caretNotation(unsigned char byte) {
  const std::size_t index = byte == 127 ? 32 : byte;
  return {kCaretNotations.data() + 2 * index, 2};
}

}  // namespace callroll
