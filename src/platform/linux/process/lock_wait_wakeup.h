#pragma once

// The timer of the lock wait under way, which the ending signals start
// ticking. A wait for a record lock blocks in one fcntl, its timer armed
// once for its limit; an ending signal interrupts the fcntl itself, but one
// that arrives between the wait's look at the flags and the fcntl would
// otherwise leave the wait blocked until its limit. Ticking, the timer ends
// that fcntl soon after, and the wait then sees the flag. No tick comes
// while nothing asks the wait to end: on a network file system each
// interruption of a blocked lock request is a cancel and a new request at
// the server.

#include <time.h>

namespace callroll {

// The wait under way keeps timer (a timer raising lockTimerSignal) until
// it unregisters it; one wait at a time.
void registerLockWaitTimer(timer_t timer);
void unregisterLockWaitTimer();

// From the ending signals' handler: starts the registered timer ticking, if
// any. Async-signal-safe.
void startWaitTimerTicking();

}  // namespace callroll
