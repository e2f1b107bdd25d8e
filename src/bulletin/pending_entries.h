#pragma once

// The entries that runs which could not put their list in place in time
// (a stalled node, a lock that could not be used, an end they were told to
// make) left beside the list, each in a file of its own, for the next
// writer to take into its list. A file holds the entry's columns as a
// bulletin lists them, then CR LF.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bulletin/bulletin_history.h"
#include "bulletin/caller_entry.h"

namespace callroll {

// What the file of the new caller's pending entry holds.
std::string pendingEntryFile(const CallerEntry& entry);

// The columns that a pending entry's file holds, or nothing for a file
// that no run wrote: another length, a control byte, or a byte that would
// cut the kept list short or reach a caller's line as a command. Such a
// file is not taken in, so that nobody who can write beside the list puts
// an escape sequence on every caller's screen.
std::optional<std::string_view> pendingEntryBody(std::string_view file);

// Puts bodies (oldest call first) on top of history's entries, as if each
// had been written in turn: each in the colour after the newest. At most
// callerCount - 1 entries stay, the oldest going first.
void takeInPendingEntries(const std::vector<std::string_view>& bodies, int callerCount,
                          BulletinHistory& history);

}  // namespace callroll
