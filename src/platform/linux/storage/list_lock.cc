// The list lock's queue.
//
// System calls: fcntl (record locks, through record_lock.h), pread and
// pwrite of the ticket counter and the served ticket.

#include "platform/linux/storage/list_lock.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>

namespace callroll {
namespace {

constexpr off_t kTicketLockByte = 2;
constexpr off_t kTicketCounterAt = 8;
constexpr off_t kServedTicketAt = 16;
// How far back a node looks past tickets that left the queue unserved. A
// lock file that earlier builds also use holds their tickets, never marked
// served; each step costs a lock call on a free slot.
constexpr std::uint64_t kLongestWalkBack = 32;
// Slots lie far past the file's end (a lock needs no bytes there), one per
// ticket, reused after this many tickets.
constexpr off_t kFirstSlot = off_t{1} << 30;
constexpr std::uint64_t kSlots = std::uint64_t{1} << 20;

off_t slotOf(std::uint64_t ticket) { return kFirstSlot + static_cast<off_t>(ticket % kSlots); }

using Deadline = std::chrono::steady_clock::time_point;

std::chrono::milliseconds timeLeftUntil(Deadline deadline) {
  return std::max(std::chrono::milliseconds(0),
                  std::chrono::duration_cast<std::chrono::milliseconds>(
                      deadline - std::chrono::steady_clock::now()));
}

bool unlock(int fd, off_t byte) {
  struct flock request = writeLockOn(byte, 1);
  request.l_type = F_UNLCK;
  return ::fcntl(fd, F_OFD_SETLK, &request) == 0;
}

// A number kept in 8 bytes of the file at offset, least significant first;
// false when the file holds none there.
bool readNumber(int fd, off_t offset, std::uint64_t* number) {
  unsigned char bytes[8] = {};
  if (::pread(fd, bytes, sizeof bytes, offset) != static_cast<ssize_t>(sizeof bytes)) return false;
  *number = 0;
  for (int i = 7; i >= 0; --i) *number = *number << 8 | bytes[i];
  return true;
}

// A number that cannot be written leaves the order looser, not the lock.
void writeNumber(int fd, off_t offset, std::uint64_t number) {
  unsigned char bytes[8];
  for (unsigned char& byte : bytes) {
    byte = static_cast<unsigned char>(number & 0xff);
    number >>= 8;
  }
  (void)!::pwrite(fd, bytes, sizeof bytes, offset);
}

// The next ticket, counted in the file (0 when it holds none yet); the
// ticket lock is held while it is drawn.
std::uint64_t drawTicket(int fd) {
  std::uint64_t ticket = 0;
  if (!readNumber(fd, kTicketCounterAt, &ticket)) ticket = 0;
  writeNumber(fd, kTicketCounterAt, ticket + 1);
  return ticket;
}

// Under the list lock: the newest ticket that has had the lock. Kept as the
// highest so far, since a node that lost its place may get the lock out of
// turn.
void markServed(int fd, std::uint64_t ticket) {
  std::uint64_t served = 0;
  if (readNumber(fd, kServedTicketAt, &served) && served >= ticket) return;
  writeNumber(fd, kServedTicketAt, ticket);
}

// Waits for the nearest ticket before ticket whose node is still in the
// queue to let go. A free slot is a ticket that has had its turn or one
// whose node left the queue without it (killed, its wait ended); the
// served ticket tells them apart, and the walk goes on back past the
// second kind, so that the node behind a dead one still waits for the
// live ones ahead. A lock file without a served ticket (only earlier
// builds have used it) ends the walk at the first free slot.
void waitForTheTicketsAhead(int fd, std::uint64_t ticket, Deadline deadline, GivingWay givingWay) {
  for (std::uint64_t ahead = ticket; ahead > 0 && ticket - ahead < kLongestWalkBack; --ahead) {
    const off_t slot = slotOf(ahead - 1);
    if (!lockWithin(fd, F_OFD_SETLK, writeLockOn(slot, 1), timeLeftUntil(deadline), givingWay)) {
      return;
    }
    unlock(fd, slot);
    std::uint64_t served = 0;
    if (!readNumber(fd, kServedTicketAt, &served) || served >= ahead - 1) return;
  }
}

}  // namespace

bool takeListLockInTurn(int fd, std::chrono::milliseconds limit, GivingWay givingWay) {
  const Deadline deadline = std::chrono::steady_clock::now() + limit;
  if (!lockWithin(fd, F_OFD_SETLK, writeLockOn(kTicketLockByte, 1), limit, givingWay)) return false;
  const std::uint64_t ticket = drawTicket(fd);
  // The slot is taken before the ticket lock goes, so that the next
  // ticket's holder finds it held.
  const bool placed =
      lockWithin(fd, F_OFD_SETLK, writeLockOn(slotOf(ticket), 1), std::chrono::milliseconds(0), {});
  unlock(fd, kTicketLockByte);
  if (placed) waitForTheTicketsAhead(fd, ticket, deadline, givingWay);
  if (!lockWithin(fd, F_OFD_SETLK, writeLockOn(kListLockByte, 1), timeLeftUntil(deadline),
                  givingWay))
    return false;
  if (placed) markServed(fd, ticket);
  return true;
}

}  // namespace callroll
