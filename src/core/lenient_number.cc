#include "core/lenient_number.h"

#include <cmath>
#include <limits>
#include <string>

#include "core/run_failure.h"

namespace callroll {
namespace {

// Hands out the characters of the text with the skipped ones left out.
class NumberScanner {
 public:
  explicit NumberScanner(std::string_view text) : text_(text) { skipIgnored(); }

  bool atEnd() const { return position_ >= text_.size(); }
  std::size_t position() const { return position_; }
  char peek() const { return atEnd() ? '\0' : text_[position_]; }
  void advance() {
    ++position_;
    skipIgnored();
  }
  bool take(char a, char b) {
    if (peek() != a && peek() != b) return false;
    advance();
    return true;
  }

 private:
  void skipIgnored() {
    while (!atEnd() && (text_[position_] == ' ' || text_[position_] == '\t' ||
                        text_[position_] == '\r' || text_[position_] == '\n')) {
      ++position_;
    }
  }

  std::string_view text_;
  std::size_t position_ = 0;
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

int digitValue(char c, int base) {
  int value = -1;
  if (isDigit(c)) value = c - '0';
  if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
  if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
  return value < base ? value : -1;
}

float toSingle(long double value) {
  if (std::fabs(value) > static_cast<long double>(std::numeric_limits<float>::max())) {
    throw RunFailure(kOverflow);
  }
  return static_cast<float>(value);
}

float readBased(NumberScanner& scanner, int base) {
  long double value = 0;
  for (int digit; (digit = digitValue(scanner.peek(), base)) >= 0; scanner.advance()) {
    value = value * base + digit;
    if (value > std::numeric_limits<float>::max()) throw RunFailure(kOverflow);
  }
  return toSingle(value);
}

float readDecimal(NumberScanner& scanner) {
  bool negative = false;
  if (scanner.peek() == '+' || scanner.peek() == '-') {
    negative = scanner.peek() == '-';
    scanner.advance();
  }
  // Up to 19 significant digits are kept exactly; the rest only scale.
  constexpr int kKeptDigits = 19;
  std::uint64_t mantissa = 0;
  int keptDigits = 0;
  long exponent = 0;
  auto addDigit = [&](char c, bool afterPoint) {
    if (mantissa == 0 && c == '0') {
      if (afterPoint) --exponent;
      return;
    }
    if (keptDigits < kKeptDigits) {
      mantissa = mantissa * 10 + static_cast<std::uint64_t>(c - '0');
      ++keptDigits;
      if (afterPoint) --exponent;
    } else if (!afterPoint) {
      ++exponent;
    }
  };
  for (; isDigit(scanner.peek()); scanner.advance()) addDigit(scanner.peek(), false);
  if (scanner.peek() == '.') {
    scanner.advance();
    for (; isDigit(scanner.peek()); scanner.advance()) addDigit(scanner.peek(), true);
  }
  if (scanner.peek() == 'E' || scanner.peek() == 'e' || scanner.peek() == 'D' ||
      scanner.peek() == 'd') {
    scanner.advance();
    bool negativeExponent = false;
    if (scanner.peek() == '+' || scanner.peek() == '-') {
      negativeExponent = scanner.peek() == '-';
      scanner.advance();
    }
    long written = 0;
    for (; isDigit(scanner.peek()); scanner.advance()) {
      if (written < 100000) written = written * 10 + (scanner.peek() - '0');
    }
    exponent += negativeExponent ? -written : written;
  }
  if (mantissa == 0) return 0.0f;
  const long double magnitude = static_cast<long double>(mantissa) * std::pow(10.0L, exponent);
  return toSingle(negative ? -magnitude : magnitude);
}

template <typename Whole>
Whole roundTo(float value) {
  const float rounded = std::nearbyint(value);
  if (!(rounded >= static_cast<float>(std::numeric_limits<Whole>::min()) &&
        rounded < -static_cast<float>(std::numeric_limits<Whole>::min()))) {
    throw RunFailure(kOverflow);
  }
  return static_cast<Whole>(rounded);
}

}  // namespace

float readNumber(std::string_view text) { return readNumberPrefix(text).value; }

NumberReading readNumberPrefix(std::string_view text) {
  NumberScanner scanner(text);
  float value = 0.0f;
  if (scanner.peek() == '&') {
    scanner.advance();
    if (scanner.take('H', 'h')) {
      value = readBased(scanner, 16);
    } else if (scanner.take('O', 'o')) {
      value = readBased(scanner, 8);
    }
  } else {
    value = readDecimal(scanner);
  }
  return {value, scanner.position()};
}

std::int32_t roundToInt32(float value) { return roundTo<std::int32_t>(value); }
std::int16_t roundToInt16(float value) { return roundTo<std::int16_t>(value); }

}  // namespace callroll
