#pragma once

// The bulletin: a 77-column box of the most recent callers, newest first,
// with a centred title above it and a credit line below it, in two variants.
// The colour variant is also the store of the list between runs, so the
// layout below is the history format too (see history_reader.h).
//
// Every line ends with CR LF; k is blankLines, H the head code in use, T the
// title colour (empty in the plain variant), n the title indent:
//
//   control code line  colour: ESC[2J ESC[s H ESC[u and 11 blanks; plain: H FF
//   k - 1 empty lines
//   title line         T " /" n blanks, title, n blanks T "\" reset
//   top border         frame {201} 75x{205} {187}
//   header line        {186} " " highlight-on, header text, highlight-off " " frame {186}
//   separator          frame {199} 75x{196} frame {182}
//   new entry          {186} " " new-entry colour, body, entry end
//   kept entries       prefix, body, entry end   (plain: {186} " " as the prefix)
//   bottom border      {200} 75x{205} {188} reset
//   credit line        T " \ CALLROLL 4.1" credit " /" reset
//   an empty line
//
// A kept entry's prefix is the 9 bytes {186} " " ESC[i;ffm with which the
// entry was written when it was new, so each entry keeps its colour. The
// 73-byte body is, by position: name 1-24, {179} " ", place 27-45, {179},
// date 47-53, {179} " ", time 56-61, {179}, fifth column 63-67, {179} " ",
// sixth column 70-73.

#include <cstddef>
#include <string>
#include <string_view>

#include "bulletin/bulletin_history.h"
#include "bulletin/caller_entry.h"
#include "config/run_config.h"
#include "core/byte_sink.h"

namespace callroll {

// The maker's credit between "4.1" and the closing " /" of the credit line.
inline constexpr std::string_view kCreditText = " by the CALLROLL authors";

// The control strings one variant is composed with; empty where the variant
// has none.
struct BulletinStyle {
  std::string clearScreen;
  std::string titleColour;
  std::string headerHighlightOn;
  std::string headerHighlightOff;
  std::string newEntryColour;
  std::string reset;
  std::string frameColour;
  std::string entryEnd;
  // Set: a kept entry starts with its own prefix; clear: with {186} " ".
  bool keepsEntryPrefix = false;
  std::string cursorSave;     // control code line only
  std::string cursorRestore;  // control code line only
};

// The colour variant's style (the title colour from config, the new entry in
// newEntryColour) or the plain variant's.
BulletinStyle bulletinStyle(BulletinVariant variant, const RunConfig& config,
                            EntryColour newEntryColour);

// The new entry's colour, one step on from the newest kept entry's: the
// foreground runs 31 to 37, then starts again at 31 with the intensity
// switched. A foreground below 30 counts as 30.
EntryColour nextEntryColour(EntryColour newest);

// The width of an entry's body.
inline constexpr std::size_t kEntryBodyWidth = 73;

// The new entry's body, its fields fitted to their columns.
std::string newEntryBody(const CallerEntry& entry);

// ESC "[" intensity ";" foreground "m", no blanks.
std::string entryColourSequence(EntryColour colour);

// The variant's clear-screen string: ESC "[2J" or FF.
std::string clearSequence(BulletinVariant variant);

// The number of callers in the new list as text: a blank and the digits,
// padded with blanks to at least 4 characters and never cut.
std::string listCountText(std::size_t entriesInNewList);

// Appends the whole bulletin file of the variant to out, line by line: the
// new entry on top, then every entry of history in order. listCountText is
// the text made by listCountText; its trailing blanks are dropped in the
// title. Pure apart from out; cannot fail.
void composeBulletin(BulletinVariant variant, const RunConfig& config,
                     const BulletinHistory& history, const CallerEntry& entry,
                     std::string_view listCountText, ByteSink& out);

// The same bulletin as one string.
std::string composeBulletin(BulletinVariant variant, const RunConfig& config,
                            const BulletinHistory& history, const CallerEntry& entry,
                            std::string_view listCountText);

}  // namespace callroll
