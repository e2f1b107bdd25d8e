/*
 * Finds a word by adding a one-based count to the position of the group's first word, so a count
 * may run on into later groups.
 */
#include "config/built_in_words.h"

#include <array>
#include <cmath>

#include "core/run_failure.h"

namespace callroll {
namespace {

constexpr std::array<std::string_view, 30> kBuiltInWords = {
    "a",   "b",   "c",   "d",   "e",   "f",   "g",    "h",   "i",   "j",
    "k",   "l",   "m",   "n",   "a",   "b",   "c",    "d",   "Jan", "Feb",
    "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sept", "Oct", "Nov", "Dec"};

}  // namespace

std::optional<std::string_view> builtInWord(WordGroup group, float k) {
  const float whole = std::floor(k);
  if (whole < 1) return std::nullopt;
  const float index = static_cast<float>(group) + whole - 1;
  // Tested while index is still a float, before the cast: Months with 13 gives 19 + 13 - 1 = 31
  // and fails.
  if (index > static_cast<float>(kBuiltInWords.size())) throw RunFailure(kOverflow);
  return kBuiltInWords[static_cast<std::size_t>(index) - 1];
}

}  // namespace callroll
