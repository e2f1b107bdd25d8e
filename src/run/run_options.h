#pragma once

// What the door's command line tells a run beyond the platform it is handed.
// With none of it the run is the board's door as it always was.

#include <chrono>
#include <optional>
#include <string>

#include "core/run_failure.h"

namespace callroll {

struct RunOptions {
  // The drop file of this call, in place of configuration line 2.
  std::optional<std::string> dropPath;
  // The DOOR32.SYS named on the command line: where the caller's fields are
  // taken from when the drop file cannot be read.
  std::optional<std::string> door32Path;
  // kOk, or why the line DOOR32.SYS names cannot be used (the numbers of
  // platform/linux/door32_file.h); the run logs it first and goes on.
  int door32LineFailure = kOk;
  // How long a run waits for the list lock before it goes on without it. A
  // run holds the lock for milliseconds; what holds it longer is a node
  // stopped by a signal, a stalled file server or an outside program. Going
  // on without it loses nobody, since every replacement is checked, so the
  // limit only bounds how long a caller looks at a blank screen: well past
  // such stalls, and short of the minute after which callers and boards
  // give up. The file system's commit lock waits two thirds of it.
  std::chrono::milliseconds listLockLimit{30000};
};

}  // namespace callroll
