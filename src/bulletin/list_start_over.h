#pragma once

// When the kept list is started over, and where a damaged one is kept: the
// rule that a run follows and that `callroll --check` tells the sysop.

#include <string>

#include "config/run_config.h"

namespace callroll {

// True for the failures of reading the colour bulletin that mean no usable
// list is there: no file (53), no directory (76), a file that is not a list
// or is damaged (5, 62, as parseHistory raises them). Any other failure (a
// device error, no free descriptor, access refused, a lock) means a list is
// there that cannot be read now; starting it over would lose every kept
// caller.
bool startsListOver(int failureNumber);

// Where a damaged colour bulletin is kept: its path and ".damaged".
std::string damagedCopyPath(const RunConfig& config);

}  // namespace callroll
