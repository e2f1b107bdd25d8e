#pragma once

// The signals a door must live through. Every signal whose default action
// would end the process only sets a flag here (no SA_RESTART, so a blocked
// call returns EINTR): SIGHUP its own, every other the termination flag.
// That is SIGTERM, SIGINT, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGPWR,
// SIGXCPU, SIGVTALRM, SIGPROF, SIGSTKFLT, SIGIO, the real-time signals but
// the one kept for the lock-wait timer, and the C library's own two (32 and
// 33, which nothing here uses). Every wait, send and tone looks at the
// flags and the run then ends through its end step, restoring the line and
// the terminal. SIGPIPE, SIGTSTP, SIGTTIN, SIGTTOU and SIGXFSZ are ignored:
// a closed pipe shows as EPIPE, a write past the file-size limit as EFBIG,
// and neither a terminal touched from the background nor a stop key stops
// the door with the caller's line raw.
//
// The signals that dump core (SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE,
// SIGSEGV, SIGSYS) mean two things. Sent by another process, they end the
// run as SIGTERM does. Raised inside the door (a fault, an abort), the
// terminals kept in fault_restore.h get their settings back and the signal
// then takes its default action, so that the core dump stays for the
// developer; they are handled on a stack of their own, so that an
// overflowed stack still gets its terminals back.
//
// Until they are needed, every signal handled here is blocked, with one
// call at the start of a run (holdSignalsUntilHandled): installing some
// sixty dispositions costs a short run more than its own work, and most
// runs never wait. A signal that arrives meanwhile stays pending and is
// taken the moment the handlers are installed, so none is lost. They are
// installed (installSignalHandlers) before anything that can wait or stall
// (a lock wait, a wait for a key or the line, a tone, the caller's line set
// up, a terminal made raw, a write to a FIFO or a device, the error log)
// and at once when standard input or output is one whose writes could
// stall: a blocked signal could not interrupt a write to
// a stalled pipe or a drain of a slow line, and such a call might then wait
// forever. The core-dumping signals are held too, so that one sent early
// by another process still ends the run cleanly; a fault while they are
// held takes its default action, as it would with no handler.
//
// Once installed, the ending signals are not blocked in general. Only a
// wait blocks them, for the short span from its check of the flags to the
// ppoll that lets them through again, so a signal that arrives in between
// still ends that ppoll at once. Neither the C library's two (which its
// sigprocmask cannot block) nor the core-dumping ones are among them: a
// fault while its signal is blocked (a refused ppoll, say) would kill the
// process at once, the terminals raw. One of those sent in that span is
// seen when the ppoll wakes, within the wait's round.

#include <signal.h>

namespace callroll {

// Blocks, with one call, every signal installSignalHandlers handles: the
// first thing a run does.
void holdSignalsUntilHandled();

// Installs every handler and then lets through every signal it handles,
// held here or blocked by the board; the first call only, later ones
// return at once. Call before anything that can wait and before a terminal is made
// raw (see above).
void installSignalHandlers();

// A signal that ends the process by default has arrived (all but SIGHUP):
// the process is told to end.
bool terminationRequested();
// SIGHUP has arrived: the terminal (or, on standard input and output, the caller) is gone.
bool hangUpReceived();
// The list's waits give way to a hang-up as well as to the signals that end
// the run: a run that goes on without the lock loses nothing.
bool toldToEndOrHungUp();

// The signals that set the flags but for the C library's two and the
// core-dumping ones: the set a wait blocks around its check of them and
// lets through while it sleeps.
const sigset_t& endingSignals();

// The real-time signal (SIGRTMIN) kept for the timer that bounds a blocked
// wait for a record lock. Its handler does nothing: it only interrupts the
// blocked fcntl, which returns EINTR. It ends nothing and sets no flag.
int lockTimerSignal();

}  // namespace callroll
