#pragma once

// The lenient number reading used wherever the program takes a number from
// text. Blanks, tabs, CR and LF are skipped wherever they stand; an optional
// sign, digits, an optional decimal point with digits and an optional
// exponent (E or D, with an optional sign) follow; "&H" or "&O" at the start
// reads hexadecimal or octal digits. Reading stops at the first character that
// cannot continue the number; text without a number reads as 0. Values are
// single precision; one too large to be held is failure 6.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace callroll {

float readNumber(std::string_view text);

// The reading of readNumber with where it stopped: text.substr(used) is what
// the reading left unread (empty when the whole text was the number).
struct NumberReading {
  float value = 0;
  std::size_t used = 0;
};
NumberReading readNumberPrefix(std::string_view text);

// The nearest whole number (ties to even); failure 6 outside the type's range.
std::int32_t roundToInt32(float value);
std::int16_t roundToInt16(float value);

}  // namespace callroll
