#pragma once

// What the file system of the colour bulletin's directory means for nodes
// that share the list: a disk of this machine, or a network volume whose
// locks may or may not reach the nodes on other machines.

#include <string>

#include "check/check_report.h"
#include "platform/board_directory.h"

namespace callroll {

// Names the file system of the directory a run replaces the file at path
// in, and for a network volume what nodes on other machines can rely on.
void checkVolume(const std::string& path, BoardDirectory& directory, CheckReport& report);

}  // namespace callroll
