#pragma once

// The signals a door must live through. SIGTERM, SIGINT and SIGHUP only set
// flags here (no SA_RESTART, so a blocked call returns EINTR); every wait,
// send and tone looks at them and the run then ends through its end step,
// restoring the line and the terminal. SIGPIPE, SIGTTOU and SIGTTIN are
// ignored: a closed pipe shows as EPIPE, and a terminal touched from the
// background neither stops the process nor fails.
//
// The ending signals are not blocked in general. A blocked signal could not
// interrupt a write to a stalled pipe or a drain of a slow line, and such a
// call might then wait forever. Only a wait blocks them, for the short span
// from its check of the flags to the ppoll that lets them through again, so
// a signal that arrives in between still ends that ppoll at once.

#include <signal.h>

namespace callroll {

void installSignalHandlers();

// SIGTERM or SIGINT has arrived: the process is told to end.
bool terminationRequested();
// SIGHUP has arrived: the terminal (or, on standard input and output, the caller) is gone.
bool hangUpReceived();

// SIGTERM, SIGINT and SIGHUP, the set a wait blocks around its check of the
// flags and lets through while it sleeps.
const sigset_t& endingSignals();

}  // namespace callroll
