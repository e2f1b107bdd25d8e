#pragma once

// The program's one fixed list of 30 words, in three groups: the title
// colour letters a to n (words 1 to 14), the board-type letters a to d (15
// to 18) and the month names Jan to Dec, with "Sept" (19 to 30).

#include <optional>
#include <string_view>

namespace callroll {

// The groups, named by their first word.
enum class WordGroup : int { TitleColours = 1, BoardTypes = 15, Months = 19 };

// The k-th word (its whole part) counting from the first word of group,
// running on into the following groups. No word for k below 1; failure 6 for
// a count past word 30.
std::optional<std::string_view> builtInWord(WordGroup group, float k);

}  // namespace callroll
