#pragma once

// The bulletins of the format's worked example, built from the format's
// description: board 'Example Board', head code '{NS', one line end, title
// in bright white on black, the new caller ALICE BAKER in ESC[1;35m above
// the kept BOB CARTER in ESC[1;34m.

#include <string>

namespace callroll::testkit {

inline constexpr const char* kExampleTitle = "These are the last 2 Callers to visit  Example Board";

// The 73-byte body of an entry line by its column table: the name fitted to
// 24 characters, the place to 19, then the date, time and two column texts
// as given.
std::string entryBody(std::string name, std::string place, const std::string& date,
                      const std::string& time, const std::string& column1,
                      const std::string& column2);

// The header's text between the frame's edges, with the two column headings.
std::string headerText(const std::string& column1, const std::string& column2);

// The example's two entry bodies.
std::string aliceBody();
std::string bobBody();

std::string exampleColourBulletin();
std::string examplePlainBulletin();

}  // namespace callroll::testkit
