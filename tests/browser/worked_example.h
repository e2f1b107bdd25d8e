#pragma once

// The bulletins of the format's worked example, built from the format's
// description: board 'Example Board', head code '{NS', one line end, title
// in bright white on black, the new caller ALICE BAKER in ESC[1;35m above
// the kept BOB CARTER in ESC[1;34m.

#include <string>

namespace callroll::testkit {

inline constexpr const char* kExampleTitle = "These are the last 2 Callers to visit  Example Board";

std::string exampleColourBulletin();
std::string examplePlainBulletin();

}  // namespace callroll::testkit
