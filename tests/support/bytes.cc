#include "support/bytes.h"

#include <algorithm>
#include <cstdio>

namespace callroll::testkit {

std::string byte(int n) { return std::string(1, static_cast<char>(n)); }

std::string repeat(int n, std::size_t count) { return std::string(count, static_cast<char>(n)); }

std::string sgr(int a) { return std::string(kEsc) + "[" + std::to_string(a) + "m"; }

std::string sgr(int a, int b) {
  return std::string(kEsc) + "[" + std::to_string(a) + ";" + std::to_string(b) + "m";
}

std::string sgr(int a, int b, int c) {
  return std::string(kEsc) + "[" + std::to_string(a) + ";" + std::to_string(b) + ";" +
         std::to_string(c) + "m";
}

namespace {
std::string hexWindow(std::string_view bytes, std::size_t centre) {
  const std::size_t from = centre > 8 ? centre - 8 : 0;
  const std::size_t to = std::min(bytes.size(), centre + 8);
  std::string text;
  for (std::size_t i = from; i < to; ++i) {
    char cell[8];
    std::snprintf(cell, sizeof cell, i == centre ? "[%02x]" : " %02x ",
                  static_cast<unsigned char>(bytes[i]));
    text += cell;
  }
  return text;
}
}  // namespace

::testing::AssertionResult bytesEqual(std::string_view expected, std::string_view actual) {
  if (expected == actual) return ::testing::AssertionSuccess();
  const auto mismatch =
      std::mismatch(expected.begin(), expected.end(), actual.begin(), actual.end());
  const std::size_t offset = static_cast<std::size_t>(mismatch.first - expected.begin());
  return ::testing::AssertionFailure()
         << "sizes " << expected.size() << " expected, " << actual.size() << " actual; first "
         << "difference at offset " << offset << "\n  expected:" << hexWindow(expected, offset)
         << "\n  actual:  " << hexWindow(actual, offset);
}

}  // namespace callroll::testkit
