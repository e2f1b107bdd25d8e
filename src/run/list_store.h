#pragma once

// The list kept between runs in the colour bulletin, as one run reads it,
// starts it over and writes the new one: the only code that reads the list
// from its file or replaces a bulletin. Every replacement is checked against
// the version of the colour bulletin that the run's list was read from, so
// that no list replaces one newer than it.

#include <functional>
#include <memory>
#include <string>

#include "bulletin/bulletin_history.h"
#include "config/run_config.h"
#include "core/step_state.h"
#include "platform/file_system.h"

namespace callroll {

// The colour bulletin as one run read it: its bytes, for the copy kept of a
// damaged list, and its version, which the run's replacements must still
// find in place.
struct ReadList {
  std::string bytes;
  std::unique_ptr<FileVersion> version;
};

// Throws a RunFailure for files' answer on path when it is not kOk. A 75
// from a link that is not followed tells the link and its owner as the
// failure's cause, for the sysop who reads the log.
void raiseIfFailedOn(FileSystem& files, int answer, const std::string& path);

// Writes the new list's colour bulletin while found is still in place; the
// answer of ListStore::replaceIfCurrent.
using ListWriter = std::function<std::unique_ptr<FileVersion>(const FileVersion& found)>;

class ListStore {
 public:
  // Each part of the cycle marks on steps the step and the trap it runs
  // under, so that a failure is reported and handled as the part it arose in.
  ListStore(const RunConfig& config, FileSystem& files, StepState& steps)
      : config_(config), files_(files), steps_(steps) {}

  // The new list written over the newest kept one: reads the kept list into
  // history (starting it over when missing or damaged) and hands its version
  // to write, and reads and writes again whenever another node's newer list
  // went in first. Returns what write returned. Throws the failure of the
  // part that failed: a list that is there but cannot be read now (see
  // startsListOver) under the log trap, so that both bulletins stay; a
  // reset under no trap, at the step of the reset; and, after 100 readings
  // that each met a newer list, 70 under the log trap, at the step of a
  // bulletin's writing.
  std::unique_ptr<FileVersion> writeNewList(BulletinHistory& history, const ListWriter& write);

  // Replaces path with what writeContents appends while the colour bulletin
  // in place is still expected. Returns the version written; null when a
  // newer list was in place and nothing was written. Throws RunFailure with
  // the file system's answer, as raiseIfFailedOn does.
  std::unique_ptr<FileVersion> replaceIfCurrent(const std::string& path,
                                                const ContentWriter& writeContents,
                                                const FileVersion& expected);

  // Reads config.colourBulletinPath, up to kBulletinReadLimit bytes, and
  // parses it as parseHistory does; the bytes go to history.text, and back to
  // read.bytes when the reading fails. A file that cannot be read throws
  // RunFailure with the answer of FileSystem::readFileVersion (read.version
  // is then set only for a missing file).
  void read(BulletinHistory& history, ReadList& read);

  // Starts the list over once read has failed in a way that startsListOver,
  // with the bytes read left and the version found. Bytes read from a
  // bulletin that is there (anything but nothing or the one empty line a
  // reset leaves) are first kept at damagedCopyPath, the program's own
  // file, replacing an earlier copy. Then the colour bulletin, then the plain one, are replaced
  // with a file holding one empty line (CR LF), each only while the colour bulletin in place is
  // still found or the one this reset put there; a colour bulletin that holds that line already is
  // left as found. Returns the version of the colour bulletin reset; null when a newer list was in
  // place, and the plain bulletin is then not touched. Throws RunFailure with the answer of the
  // first operation that fails: without a copy kept, no bulletin is touched; when the colour one
  // fails, the plain one is not.
  std::unique_ptr<FileVersion> reset(const std::string& bytesRead,
                                     std::unique_ptr<FileVersion> found);

 private:
  // The kept list in history and the version it was read from, or null when
  // a newer list went in during the reset.
  std::unique_ptr<FileVersion> readKeptList(BulletinHistory& history);

  const RunConfig& config_;
  FileSystem& files_;
  StepState& steps_;
};

}  // namespace callroll
