#pragma once

// `callroll --check`: what a run in this board directory would do, told to
// the sysop without doing any of it. The configuration line by line
// (config_check.h), then the files a run reads and replaces, the caller's
// line and the local screen's character set, and one verdict line. Nothing
// is written, created or locked: files are only read, the rest is looked at
// through BoardDirectory.

#include <string>

#include "platform/board_directory.h"
#include "platform/file_system.h"

namespace callroll {

struct BoardCheck {
  std::string report;  // code page 437 text with LF line ends, the verdict last
  bool runWouldSucceed = false;
};

// The check of the current directory. The report's text from files keeps its
// code page 437 bytes; it is converted to UTF-8 when the locale speaks UTF-8,
// as the sysop's screen then expects.
BoardCheck checkBoard(FileSystem& files, BoardDirectory& directory);

}  // namespace callroll
