#pragma once

// The character set of the locale the environment names (LC_ALL, LC_CTYPE,
// LANG), learnt without leaving the program's own locale changed.

namespace callroll {

bool environmentLocaleSpeaksUtf8();

}  // namespace callroll
