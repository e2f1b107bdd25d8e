#pragma once

// The sysop's check of "callroll.cfg": every one of its seventeen lines with
// what it is for, its text and the value a run takes from it, read by the
// run's own configuration reader (config/config_reader.h), and a warning
// wherever the reading is not what the text looks like: text after a number
// dropped ("1O" reads as 1), a Y/N line holding neither, a number outside the
// values that mean something on its line, a level list cut short.

#include <optional>
#include <string_view>

#include "check/check_report.h"
#include "config/run_config.h"

namespace callroll {

// Reports on the file's bytes. Answers the configuration a run would use,
// level lists included, or nothing when a run would show the configuration
// screen (the failure is in the report).
std::optional<RunConfig> checkConfig(std::string_view fileBytes, CheckReport& report);

}  // namespace callroll
