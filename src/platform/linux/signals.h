#pragma once

// The signals a door must live through. SIGTERM, SIGINT and SIGHUP only set
// flags here; every wait, send and tone looks at them and the run then ends
// through its end step, restoring the line and the terminal. SIGPIPE and
// SIGTTOU are ignored: a closed pipe shows as EPIPE, and a terminal touched
// from the background does not stop the process.

#include <signal.h>

namespace callroll {

void installSignalHandlers();

// SIGTERM or SIGINT has arrived: the process is told to end.
bool terminationRequested();
// SIGHUP has arrived: the terminal (or, on standard input and output, the caller) is gone.
bool hangUpReceived();

// The signals above, which are blocked outside ppoll so that none is missed
// between a check of the flags and the sleep.
const sigset_t& endingSignals();

}  // namespace callroll
