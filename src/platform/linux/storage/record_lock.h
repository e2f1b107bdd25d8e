#pragma once

// Taking an fcntl record lock within a time limit. A lock held by another is
// waited for in the kernel (F_SETLKW, F_OFD_SETLKW), in one request that
// passes the lock to the waiter the moment it is given back; a timer armed
// once interrupts it at its limit, and a wait can also be told to give way
// (the process is told to end) and then lasts at most a grace period more.

#include <fcntl.h>

#include <chrono>

namespace callroll {

// A write lock on length bytes from start; 0 bytes is the whole file.
struct flock writeLockOn(off_t start, off_t length);

// How a wait for a lock ends before its limit: once givesWay (when given)
// answers true, it goes on for at most grace more.
struct GivingWay {
  bool (*givesWay)() = nullptr;
  std::chrono::milliseconds grace{0};
};

// Takes the lock of request on fd with command (F_SETLK or F_OFD_SETLK),
// waiting while another holds it, until limit has passed or the wait has
// given way. True when it is held; false at the limit or when fcntl fails
// for another reason than the lock being held.
bool lockWithin(int fd, int command, struct flock request, std::chrono::milliseconds limit,
                GivingWay givingWay);

}  // namespace callroll
