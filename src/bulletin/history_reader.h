#pragma once

// Reading the list kept between runs back from the colour bulletin (its
// format is in bulletin_composer.h), and starting the list over when that
// bulletin cannot be read.
//
// The head of the file is passed over up to and including the first line
// holding the byte 199 (the separator under the header). Then each line is
// an entry until the end of the file or a line holding the byte 200 (the
// bottom border); empty lines are skipped and not counted. Of an entry line,
// what stands before its first byte 186 is dropped; the next 9 bytes are the
// prefix and the 73 after them the body (fewer when the line is shorter). A
// body in the older layout, blanks at positions 47 and 48, has its bytes 48
// to 55 moved one place to the left and a blank put at 55.

#include <cstddef>
#include <memory>
#include <string>

#include "bulletin/bulletin_history.h"
#include "config/run_config.h"
#include "platform/file_system.h"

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

// The colour bulletin as one run read it: its bytes, for the copy kept of a
// damaged list, and its version, which the run's replacements must still
// find in place.
struct ReadList {
  std::string bytes;
  std::unique_ptr<FileVersion> version;
};

// Reads config.colourBulletinPath, up to kBulletinReadLimit bytes, and parses
// it as parseHistory does; the bytes go to history.text, and back to
// read.bytes when the reading fails. A file that cannot be read throws
// RunFailure with the answer of files.readFileVersion (read.version is then
// set only for a missing file).
void readHistory(const RunConfig& config, FileSystem& files, BulletinHistory& history,
                 ReadList& read);

// True for the failures of readHistory that mean no usable list is there: no
// file (53), no directory (76), a file that is not a list or is damaged (5,
// 62). Any other failure (a device error, no free descriptor, access refused,
// a lock) means a list is there that cannot be read now; starting it over
// would lose every kept caller.
bool startsListOver(int failureNumber);

// Where a damaged colour bulletin is kept: its path and ".damaged".
std::string damagedCopyPath(const RunConfig& config);

// Starts the list over once readHistory has failed in a way that
// startsListOver, with read as readHistory left it. Bytes read from a
// bulletin that is there (anything but nothing or the one empty line a
// reset leaves) are first kept at damagedCopyPath, replacing an earlier
// copy. Then the colour bulletin, then the plain one, are replaced with a
// file holding one empty line (CR LF), each only while the colour bulletin
// in place is still read.version or the one this reset put there. Returns
// the version of the colour bulletin reset; null when a newer list was in
// place, and the plain bulletin is then not touched. Throws RunFailure with
// the answer of the first operation that fails: without a copy kept, no
// bulletin is touched; when the colour one fails, the plain one is not.
std::unique_ptr<FileVersion> resetBulletins(const RunConfig& config, FileSystem& files,
                                            const ReadList& read);

}  // namespace callroll
