#pragma once

#include "core/run_failure.h"
#include "platform/platform.h"

namespace callroll {

// The report of a failure that no trap takes, on the local screen: its
// message and step on one line, such as "Path not found in step 300". At a
// console that is the sysop's (Console::interactive()), the report then
// waits for a key (see waitForKey) so the sysop can read it.
std::string failureReportText(const RunFailure& failure);
void failureReport(const RunFailure& failure, Platform& platform);

}  // namespace callroll
