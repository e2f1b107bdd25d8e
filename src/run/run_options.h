#pragma once

// What the door's command line tells a run beyond the platform it is handed.
// With none of it the run is the board's door as it always was.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "core/run_failure.h"

namespace callroll {

struct RunOptions {
  // The drop file of this call, in place of configuration line 2.
  std::optional<std::string> dropPath;
  // The DOOR32.SYS named on the command line: where the caller's fields are
  // taken from when the drop file cannot be read.
  std::optional<std::string> door32Path;
  // kOk, or why the caller's line the command line names cannot be used
  // (the numbers of platform/linux/door32_file.h and board_connection.h);
  // the run logs it first, with lineFailureHint, and goes on.
  int lineFailure = kOk;
  std::string_view lineFailureHint;
  // The command line named the caller's line itself (--socket, --connect):
  // a DOOR32.SYS that says comm type 0 then does not make the caller local.
  bool lineNamed = false;
  // --handle: the caller is listed by the drop file's handle, where it has one.
  bool useHandle = false;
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
