#pragma once

// The byte-text conventions shared by every module. Text is code page 437
// held in std::string as bytes; nothing here depends on the locale.

#include <cstddef>
#include <string>
#include <string_view>

namespace callroll {

// Cuts the text after width characters or appends blanks up to width.
std::string fit(std::string_view text, std::size_t width);

// Upper-cases a to z only.
std::string upperCase(std::string_view text);

// Removes blanks (byte 32 only, never tabs) from one end.
std::string_view trimTrailingBlanks(std::string_view text);
std::string_view trimLeadingBlanks(std::string_view text);

// A number as text: a blank before the digits when not negative, a minus
// sign when negative, nothing after the digits.
std::string numberText(long value);

// The value of text that is decimal digits alone (no sign, not even "-0" or
// "+1", no blanks) and fits an int, where a lenient reading would take bad
// text as 0; -1 for any other text.
int wholeNumber(std::string_view text);

// The UTF-8 byte-order mark that Windows editors write at the start of a
// text file, and the text without it where it starts with one.
inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
std::string_view withoutByteOrderMark(std::string_view text);

}  // namespace callroll
