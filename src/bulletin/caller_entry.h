#pragma once

// The new caller's list fields at their final widths.

#include <string>

namespace callroll {

struct CallerEntry {
  std::string name;           // 24
  std::string place;          // 19
  std::string dateText;       // 7
  std::string timeText;       // 6
  std::string column1Text;    // 5
  std::string column2Text;    // 4
  std::string column1Header;  // 4
  std::string column2Header;  // 4
};

}  // namespace callroll
