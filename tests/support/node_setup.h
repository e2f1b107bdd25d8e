#pragma once

// Board directories for runs of the built program: a node's configuration
// and drop file, and a list filled by earlier callers.

#include <string>

#include "support/board_files.h"

namespace callroll::testkit {

// Writes "callroll.cfg" and "DOOR.SYS" into directory, each the sample file
// of board_files.h with the changes given.
void writeNode(const std::string& directory, const LineChanges& config, const LineChanges& drop);

// Runs the program count times in directory, each time for a caller of its
// own ("KEPT CALLER 1", ...) and showing nothing, so that the list holds
// those callers, the last of them newest. The node's files are left as
// writeNode(directory, config, drop) writes them. False when a run did not
// end with status 0.
bool fillList(const std::string& directory, int count, const LineChanges& config,
              const LineChanges& drop);

}  // namespace callroll::testkit
