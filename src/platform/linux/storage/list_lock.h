#pragma once

// The order in which nodes get the list lock, kept in the list's lock file.
//
// The file carries locks on bytes of their own: the list lock (byte 0),
// held from reading the list to writing it, and, for the queue, the ticket
// lock (byte 2), the ticket counter (the next ticket, 8 bytes at
// kTicketCounterAt), the served ticket (the newest ticket that has had the
// list lock, 8 bytes at kServedTicketAt; both least significant byte first)
// and one slot lock per ticket far past the end. (Byte 1 was the commit
// lock of earlier builds; the commit lock is now on the list's own file,
// but for a version this user may not open for writing, whose commit lock
// is byte 3 here: checked_commit.h.)
//
// Nodes waiting for the list lock queue up, first come first served: each
// draws a ticket, holds its ticket's slot until it lets the list lock go,
// and waits for the slot of the nearest ticket before its own whose node is
// still in the queue, then for byte 0. Waiting all on byte 0, the next
// holder would be whichever waiter the kernel happened to wake first, and
// under a steady load some node would wait many turns. The queue only
// orders the waits: byte 0 alone keeps nodes out of the list, so a node that
// knows nothing of the queue (an earlier build, another program) still
// takes turns through byte 0.

#include <fcntl.h>

#include <chrono>

#include "platform/file_system.h"
#include "platform/linux/process/file_descriptor.h"
#include "platform/linux/storage/record_lock.h"

namespace callroll {

constexpr off_t kListLockByte = 0;

// Takes the list lock on the open lock file fd in the queue's order, within
// limit, or less once givingWay gives way. True when held; it is held until
// fd is closed, with the node's place in the queue.
bool takeListLockInTurn(int fd, std::chrono::milliseconds limit, GivingWay givingWay);

// Held while its lock file is open.
class ListLock : public FileLock {
 public:
  explicit ListLock(FileDescriptor file) : file_(std::move(file)) {}

 private:
  FileDescriptor file_;  // closing it releases the lock
};

}  // namespace callroll
