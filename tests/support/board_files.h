#pragma once

// The input files of a board, built for tests: a configuration and a drop
// file with chosen lines changed from a working sample.

#include <map>
#include <string>

namespace callroll::testkit {

// Line number (1-based) to its text.
using LineChanges = std::map<int, std::string>;

// "callroll.cfg": board "Example Board", drop file DOOR.SYS, plain bulletin
// CALLERS.ASC, colour bulletin CALLERS.ANS, 10 callers, speed and node
// columns, no alarm, head code N of board type B ("{NS"), one line end,
// title colour 1, shown to the caller, no locked speed, no FOSSIL.
std::string configFile(const LineChanges& changes = {}, std::string_view lineEnd = "\r\n");

// DOOR.SYS of 52 lines: local caller (COM0:) ALICE BAKER of SPRINGFIELD, IL
// at 2400 on node 1, level 20, graphics GR.
std::string dropFile(const LineChanges& changes = {}, std::string_view lineEnd = "\r\n");

}  // namespace callroll::testkit
