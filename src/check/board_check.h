#pragma once

// `callroll --check`: what a run in this board directory would do, told to
// the sysop without doing any of it. The configuration line by line
// (config_check.h), then the files a run reads and replaces, the caller's
// line (caller_line_check.h) and the local screen's character set, and one
// verdict line. It is handed only a FileReader and the BoardDirectory's
// looks, so nothing can be written, created or locked.

#include <optional>
#include <string>

#include "platform/board_directory.h"
#include "platform/file_reader.h"

namespace callroll {

struct BoardCheck {
  std::string report;  // code page 437 text with LF line ends, the verdict last
  bool runWouldSucceed = false;
};

// What the door's command line says beside --check.
struct CheckOptions {
  // A saved drop file to judge in place of the one the configuration names,
  // which boards write for each call only.
  std::optional<std::string> dropPath;
  // The caller's line as a run would be told it: --socket, --door32, --connect.
  std::optional<int> socketDescriptor;
  std::optional<std::string> door32Path;
  std::optional<int> connectPort;  // --connect
  // --handle: the caller is listed by the drop file's handle.
  bool useHandle = false;
};

// The check of the current directory. The report's text from files keeps its
// code page 437 bytes; it is converted to UTF-8 when the locale speaks UTF-8,
// as the sysop's screen then expects.
BoardCheck checkBoard(FileReader& files, BoardDirectory& directory,
                      const CheckOptions& options = {});

}  // namespace callroll
