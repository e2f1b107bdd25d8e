#pragma once

// Sample callers and kept lists for the benchmarks, composed by the library
// itself so that they are exactly what a run reads back.

#include <string>

#include "bulletin/bulletin_history.h"
#include "bulletin/caller_entry.h"
#include "config/run_config.h"

namespace callroll::bench {

// The n-th sample caller's line, formatted as a run formats a caller's.
CallerEntry sampleEntry(const RunConfig& config, int number);

// Fills history (empty) with count kept entries, newest first, each in the
// colour a run would have given it; the newest is sample caller count.
void sampleHistory(const RunConfig& config, int count, BulletinHistory& history);

// The example board's settings with callerCount set; enough to compose.
RunConfig sampleConfig(int callerCount);

}  // namespace callroll::bench
