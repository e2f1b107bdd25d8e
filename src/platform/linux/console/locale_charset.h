#pragma once

// The locale the environment names (LC_ALL, LC_CTYPE, LANG) and its
// character set, learnt without leaving the program's own locale changed.

#include <string>

namespace callroll {

struct EnvironmentLocale {
  std::string name;       // the first of LC_ALL, LC_CTYPE, LANG that is set; empty if none
  bool installed = true;  // false when the system has no such locale
  bool speaksUtf8 = false;
};

EnvironmentLocale environmentLocale();

bool environmentLocaleSpeaksUtf8();

}  // namespace callroll
