#pragma once

// Checks that a bulletin file as the program left it is whole: every line
// closed by CR LF, the control code and title lines, the frame with its
// header and separator, entry lines of the exact shape, the bottom border,
// the credit line and the final empty line, and nothing after it. A file cut
// short, two files run together or a half-written line all fail.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "bulletin/bulletin_history.h"

namespace callroll::testkit {

::testing::AssertionResult wellFormedBulletin(std::string_view bytes, BulletinVariant variant);

// The callers' names on the list, newest first, trailing blanks removed.
// Empty unless the bulletin is well formed.
std::vector<std::string> listedNames(std::string_view bytes, BulletinVariant variant);

// Both bulletins are whole and list the same callers in the same order: the
// plain one lags the colour one by no call.
::testing::AssertionResult sameCallersInBoth(std::string_view colour, std::string_view plain);

}  // namespace callroll::testkit
