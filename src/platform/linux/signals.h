#pragma once

// The signals a door must live through. Every signal whose default action
// would end the process (SIGTERM, SIGINT, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM,
// SIGPWR, SIGXCPU, SIGVTALRM) and SIGHUP only set flags here (no SA_RESTART,
// so a blocked call returns EINTR); every wait, send and tone looks at them
// and the run then ends through its end step, restoring the line and the
// terminal. SIGPIPE, SIGTSTP, SIGTTIN, SIGTTOU and SIGXFSZ are ignored: a
// closed pipe shows as EPIPE, a write past the file-size limit as EFBIG, and
// neither a terminal touched from the background nor a stop key stops the
// door with the caller's line raw. The fault signals (SIGSEGV, SIGBUS, ...)
// keep their default actions.
//
// The ending signals are not blocked in general. A blocked signal could not
// interrupt a write to a stalled pipe or a drain of a slow line, and such a
// call might then wait forever. Only a wait blocks them, for the short span
// from its check of the flags to the ppoll that lets them through again, so
// a signal that arrives in between still ends that ppoll at once.

#include <signal.h>

namespace callroll {

void installSignalHandlers();

// A signal that ends the process by default has arrived (all but SIGHUP):
// the process is told to end.
bool terminationRequested();
// SIGHUP has arrived: the terminal (or, on standard input and output, the caller) is gone.
bool hangUpReceived();

// The signals that set the flags, the set a wait blocks around its check of
// them and lets through while it sleeps.
const sigset_t& endingSignals();

}  // namespace callroll
