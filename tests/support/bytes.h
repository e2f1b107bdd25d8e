#pragma once

// Names for the bytes of the program's formats, so that an expectation reads
// like the format's own notation, and a comparison that shows where two long
// byte strings first differ.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace callroll::testkit {

inline constexpr std::string_view kEsc = "\x1b";
inline constexpr std::string_view kCrLf = "\r\n";

// The single byte of value n.
std::string byte(int n);
// The byte of value n, count times.
std::string repeat(int n, std::size_t count);
// ESC "[" a ";" b "m"; with one argument ESC "[" a "m".
std::string sgr(int a);
std::string sgr(int a, int b);
std::string sgr(int a, int b, int c);

// Equal byte strings, or a message with the first differing offset and a hex
// window around it.
::testing::AssertionResult bytesEqual(std::string_view expected, std::string_view actual);

}  // namespace callroll::testkit
