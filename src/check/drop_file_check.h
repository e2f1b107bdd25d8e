#pragma once

// The sysop's check of the drop file: the caller a run would list, read by
// the run's own parser (bulletin/drop_file.h), and what in it would not go
// as the board meant: a blank caller, a level that escapes the level lists,
// a graphics mode that shows nothing, a speed too large for the port,
// characters code page 437 does not hold.

#include <optional>
#include <string>

#include "bulletin/caller_info.h"
#include "check/check_report.h"
#include "config/run_config.h"
#include "platform/board_directory.h"
#include "platform/file_reader.h"

namespace callroll {

struct DropFileFound {
  std::optional<CallerInfo> caller;  // nothing when a run shows the drop-file screen
  bool absentBetweenCalls = false;   // the board writes it for each call, and it is not there now
};

// savedPath: a saved drop file judged in place of config.dropFilePath;
// door32Named: the command line names a DOOR32.SYS, which a run takes the
// caller from where there is no drop file; useHandle: the caller is listed
// by handle (--handle).
DropFileFound checkDropFile(const RunConfig& config, const std::optional<std::string>& savedPath,
                            bool door32Named, bool useHandle, FileReader& files,
                            BoardDirectory& directory, CheckReport& report);

// A path and, when it is a link, where the link leads: "A -> B".
std::string pathAndTarget(const std::string& path, BoardDirectory& directory);

// Where a file that is not there may be under another letter case, a hint.
void hintOtherCase(const std::string& path, BoardDirectory& directory, CheckReport& report);

}  // namespace callroll
