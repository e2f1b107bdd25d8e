#pragma once

// Reading the list kept between runs back from the colour bulletin's bytes
// (its format is in bulletin_composer.h).
//
// The head of the file is passed over up to and including the separator
// under the header (as core/kept_list_lines.h finds it: its written shape
// first, so that a board name holding the byte 199 keeps the list). Then each line is
// an entry until the end of the file or a line holding the byte 200 (the
// bottom border); empty lines are skipped and not counted. Of an entry line,
// what stands before its first byte 186 is dropped; the next 9 bytes are the
// prefix and the 73 after them the body (fewer when the line is shorter). A
// body in the older layout, blanks at positions 47 and 48, has its bytes 48
// to 55 moved one place to the left and a blank put at 55.
//
// The lines are taken apart by core/kept_list_lines.h, as the viewer takes
// them apart to show the list.

#include <cstddef>
#include <string>

#include "bulletin/bulletin_history.h"

namespace callroll {

// The most of a bulletin that is read, to take the list back or to show it:
// a full list of 9999 callers takes under 1 MiB, so what lies past this
// cannot be a list a run wrote, and a huge file costs a bounded time.
inline constexpr std::size_t kBulletinReadLimit = 8 * 1024 * 1024;

// Replaces history.entries with the newest callerCount - 1 entries of the
// bulletin (none when callerCount is 1 or less) and, once the whole reading
// has succeeded, sets history.newestColour from the first entry's prefix
// (intensity from byte 5, foreground from bytes 7 and 8, read leniently;
// 0 and 0 when no entry was taken).
// Throws RunFailure when the file ends before a line with the byte 199 (62),
// when an entry line holds no byte 186 (5), and when an old-layout body is
// shorter than 55 bytes (5). The entries taken completely before the failure
// stay in history.entries; history.newestColour is left as it was.
// history.text takes the bytes over unchanged, and the entries point into it
// (into copies that the history holds for a file with NULs and for bodies
// in the older layout).
void parseHistory(std::string colourBulletinBytes, int callerCount, BulletinHistory& history);

}  // namespace callroll
