#pragma once

// "callroll.cfg": seventeen settings, one per line, known by position (what
// each is for: config_lines.h). A UTF-8 byte-order mark at the start, as
// Windows editors write, is skipped. Each
// line is cut at its first ";" and loses its trailing blanks; leading blanks
// stay part of the value. Lines after the seventeenth are ignored.
//
//   1 board name ("" or "0": the placeholder)   10 use head code Y (Y flag)
//   2 drop-file path                             11 blank lines (at least 1)
//   3 plain bulletin path                        12 title colour (count from word 1)
//   4 colour bulletin path                       13 show to caller (Y flag)
//   5 excluded levels (level list)               14 use locked speed (Y flag)
//   6 caller count (whole, 1 to 9999)            15 board type (count from word 15)
//   7 fifth-column choice                        16 hidden levels (level list)
//   8 sixth-column choice                        17 use FOSSIL ("Y" only)
//   9 alarm
//
// A board name written in UTF-8 is taken into code page 437 (core/cp437_utf8.h).

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "config/run_config.h"

namespace callroll {

inline constexpr std::string_view kConfigFileName = "callroll.cfg";
// The most of the file that is read: seventeen settings take well under
// 1 KiB, and a device or a huge file in its place must not hold the run.
inline constexpr std::size_t kConfigReadLimit = 64 * 1024;
inline constexpr std::string_view kPlaceholderBoardName = "[+-------+---------+--------+]";

inline constexpr int kConfigLineCount = 17;

// The seventeen raw lines as read: cut at ";", trailing blanks removed.
using ConfigLines = std::array<std::string, kConfigLineCount>;

// Interprets the file. Throws RunFailure for every configuration failure:
// fewer than 17 lines, a count past word 30, a caller count that is not a
// whole number from 1 to 9999, a number too large to be held. The level
// lists are left for readLevelList, one line each.
RunConfig readConfig(std::string_view fileBytes, ConfigLines& lines);

// The two halves of readConfig, for a sysop's check that reports on every
// line. readConfigLines throws RunFailure(62) for fewer than 17 lines.
// interpretConfigLine sets the fields that line number (1 to 17) gives, as
// readConfig does, and throws what readConfig throws for that line; lines 5
// and 16 set nothing here.
ConfigLines readConfigLines(std::string_view fileBytes);
void interpretConfigLine(int number, const std::string& line, RunConfig& config);

// Fills places of list from a level-list line until a 0 or ten places.
// Throws on a number too large to be held; the places filled stay.
void readLevelList(std::string_view line, LevelList& list);

}  // namespace callroll
