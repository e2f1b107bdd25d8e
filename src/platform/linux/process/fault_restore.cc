// Kept terminal settings in static storage, which a signal handler may read
// at any moment: a slot's settings are complete before its descriptor is
// set, and its descriptor is cleared before the settings are let go. The
// program has one thread, so the compiler's ordering is the one to hold.
//
// System calls: tcsetattr, only in restoreTerminalsAfterFault.

#include "platform/linux/process/fault_restore.h"

#include <atomic>
#include <csignal>

namespace callroll {
namespace {

struct Slot {
  volatile std::sig_atomic_t fd;  // -1: free
  termios settings;
};

constexpr int kSlots = 4;
Slot slots[kSlots] = {{-1, {}}, {-1, {}}, {-1, {}}, {-1, {}}};

}  // namespace

void FaultRestore::keep(int fd, const termios& settings) {
  forget();
  for (int slot = 0; slot < kSlots; ++slot) {
    if (slots[slot].fd != -1) continue;
    slots[slot].settings = settings;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    slots[slot].fd = fd;
    slot_ = slot;
    return;
  }
}

void FaultRestore::forget() {
  if (slot_ < 0) return;
  slots[slot_].fd = -1;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  slot_ = -1;
}

void restoreTerminalsAfterFault() {
  for (const Slot& slot : slots) {
    const int fd = slot.fd;
    if (fd >= 0) tcsetattr(fd, TCSANOW, &slot.settings);
  }
}

}  // namespace callroll
