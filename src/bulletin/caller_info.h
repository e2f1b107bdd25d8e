#pragma once

// The drop-file fields that the run uses.

#include <string>

namespace callroll {

struct CallerInfo {
  std::string portText;         // line 1, such as "COM1:"
  std::string speedText;        // line 2
  std::string nodeText;         // line 4
  std::string lockedSpeedText;  // line 5
  std::string name;             // line 10, exactly 24 characters
  std::string handle;           // line 36 (the alias), 24 characters; empty when blank
  std::string place;            // line 11, exactly 19 characters
  std::string levelText;        // line 15
  std::string graphicsText;     // line 20 as read
  std::string displayMode;      // line 20, with "7E" read as "GR"
  std::string uploadsText;      // line 28
  std::string downloadsText;    // line 29
};

}  // namespace callroll
