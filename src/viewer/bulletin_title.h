#pragma once

// The board name in a bulletin's title line, " /" blanks "These are the last
// N Callers to visit  " name blanks "\" (the colour variant with its title
// colour before the "\"), which makes a fitting title for a web page.

#include <optional>
#include <string>
#include <string_view>

namespace callroll {

// The board name as UTF-8 text (code page 437 converted), or nothing when no
// line of the bulletin is a title line or the name is empty.
std::optional<std::string> boardNameOfTitle(std::string_view bulletin);

}  // namespace callroll
