#pragma once

// The entries that runs which could not put their list in place in time
// left beside it, on Linux: the files of the directory "<list>.pending"
// beside the file that the list's links lead to. The directory is made by
// the first entry left and removed with the last entry taken in.
//
// An entry is written as a temporary beside the list (temporary_files.h,
// so that a killed run's is swept away) and renamed into the directory
// whole, as "<16 hex digits of its run's start in ns since 1970>.<16 random
// hex digits>": names sort in the order of the calls, and two never meet.
// Nothing in the directory is reached through a link, and only regular
// files are read.

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace callroll {

// The directory of the pending entries of the list whose file is target.
std::string pendingDirectoryOf(const std::string& target);

// Leaves file as a pending entry of the list whose file is target, for a
// run that began at startedAt. 0 or the errno that kept it from being left.
[[nodiscard]] int leavePendingEntryBeside(const std::string& target, std::string_view file,
                                          std::chrono::nanoseconds startedAt);

// The pending entries of the list whose file is target, oldest first.
std::vector<PendingEntry> pendingEntriesBeside(const std::string& target);

// True while every entry named is still there.
bool pendingEntriesThere(const std::vector<std::string>& names);

// Removes the entries named, and their directory once it is empty.
void removePendingEntries(const std::vector<std::string>& names);

}  // namespace callroll
