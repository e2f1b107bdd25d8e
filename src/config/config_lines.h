#pragma once

// What each of the seventeen lines of "callroll.cfg" is for and how it is
// read, and the title colours line 12 chooses among: one table each, for
// the configuration reader and for the sysop's check that explains it.

#include <array>
#include <string_view>

namespace callroll {

enum class LineKind {
  Text,              // taken as it is
  Number,            // read as a lenient number
  YesNo,             // Y or y means yes
  YesNoCapitalOnly,  // only Y means yes
  LevelList,         // levels separated by blanks, read by readLevelList
};

struct ConfigLine {
  std::string_view purpose;
  LineKind kind;
};

inline constexpr std::array<ConfigLine, 17> kConfigLines = {{
    {"board name, in the bulletin title", LineKind::Text},
    {"drop file the board writes for each call", LineKind::Text},
    {"plain bulletin", LineKind::Text},
    {"colour bulletin, which also keeps the list", LineKind::Text},
    {"levels left out of the list", LineKind::LevelList},
    {"callers in the list", LineKind::Number},
    {"fifth column", LineKind::Number},
    {"sixth column", LineKind::Number},
    {"alarm at the local speaker", LineKind::Number},
    {"head code Y (Y) or head code N (N)", LineKind::YesNo},
    {"line ends between the head code and the title", LineKind::Number},
    {"title colour", LineKind::Number},
    {"show the list to the caller (Y/N)", LineKind::YesNo},
    {"open the port at the locked speed (Y/N)", LineKind::YesNo},
    {"board type, which gives the head codes", LineKind::Number},
    {"levels listed but shown nothing", LineKind::LevelList},
    {"drive the port through a FOSSIL driver (Y/N)", LineKind::YesNoCapitalOnly},
}};

// The title colours, by the letters a to m of the built-in words: the
// parameters of the ANSI colour sequence ESC "[" parameters ";40m" and the
// colour's name.
struct TitleColour {
  std::string_view parameters;
  std::string_view name;
};

inline constexpr std::array<TitleColour, 13> kTitleColours = {{
    {"1;37", "bright white"},
    {"1;33", "yellow"},
    {"1;30", "dark grey"},
    {"1;32", "light green"},
    {"1;36", "light cyan"},
    {"1;34", "light blue"},
    {"1;35", "light magenta"},
    {"1;31", "light red"},
    {"0;33", "brown"},
    {"0;32", "green"},
    {"0;36", "cyan"},
    {"0;34", "blue"},
    {"0;31", "red"},
}};

}  // namespace callroll
