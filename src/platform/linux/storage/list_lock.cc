// The list lock's queue.
//
// System calls: fcntl (record locks, through record_lock.h), pread and
// pwrite of the ticket counter.

#include "platform/linux/storage/list_lock.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>

#include "platform/linux/storage/symbolic_links.h"

namespace callroll {
namespace {

constexpr off_t kTicketLockByte = 2;
constexpr off_t kTicketCounterAt = 8;
// Slots lie far past the file's end (a lock needs no bytes there), one per
// ticket, reused after this many tickets.
constexpr off_t kFirstSlot = off_t{1} << 30;
constexpr std::uint64_t kSlots = std::uint64_t{1} << 20;

off_t slotOf(std::uint64_t ticket) { return kFirstSlot + static_cast<off_t>(ticket % kSlots); }

bool unlock(int fd, off_t byte) {
  struct flock request = writeLockOn(byte, 1);
  request.l_type = F_UNLCK;
  return ::fcntl(fd, F_OFD_SETLK, &request) == 0;
}

// The next ticket, counted in the file (0 when it holds none yet); the
// ticket lock is held while it is drawn.
std::uint64_t drawTicket(int fd) {
  unsigned char bytes[8] = {};
  std::uint64_t ticket = 0;
  if (::pread(fd, bytes, sizeof bytes, kTicketCounterAt) == static_cast<ssize_t>(sizeof bytes)) {
    for (int i = 7; i >= 0; --i) ticket = ticket << 8 | bytes[i];
  }
  std::uint64_t next = ticket + 1;
  for (unsigned char& byte : bytes) {
    byte = static_cast<unsigned char>(next & 0xff);
    next >>= 8;
  }
  // A counter that cannot be written leaves the order looser, not the lock.
  (void)!::pwrite(fd, bytes, sizeof bytes, kTicketCounterAt);
  return ticket;
}

}  // namespace

bool takeListLockInTurn(int fd, std::chrono::milliseconds limit, GivingWay givingWay) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  const auto left = [&] {
    return std::max(std::chrono::milliseconds(0),
                    std::chrono::duration_cast<std::chrono::milliseconds>(
                        deadline - std::chrono::steady_clock::now()));
  };
  if (!lockWithin(fd, F_OFD_SETLK, writeLockOn(kTicketLockByte, 1), limit, givingWay)) return false;
  const std::uint64_t ticket = drawTicket(fd);
  // The slot is taken before the ticket lock goes, so that the next
  // ticket's holder finds it held.
  const bool placed =
      lockWithin(fd, F_OFD_SETLK, writeLockOn(slotOf(ticket), 1), std::chrono::milliseconds(0), {});
  unlock(fd, kTicketLockByte);
  if (placed && ticket > 0) {
    const off_t before = slotOf(ticket - 1);
    if (lockWithin(fd, F_OFD_SETLK, writeLockOn(before, 1), left(), givingWay)) unlock(fd, before);
  }
  return lockWithin(fd, F_OFD_SETLK, writeLockOn(kListLockByte, 1), left(), givingWay);
}

std::string lockFileOf(const std::string& listPath) {
  LinkTarget target;
  return (followLinks(listPath, &target) == 0 ? target.path : listPath) + ".lock";
}

}  // namespace callroll
