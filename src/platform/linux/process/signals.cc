// Signal handling through sigaction. The handlers only set sig_atomic_t
// flags, but for a fault's, which puts the kept terminals back with
// tcsetattr and raises the signal again with its default action: nothing
// else is safe to do there. No SA_RESTART, so a signal interrupts blocking
// calls and their loops look at the flags.
//
// System calls: sigaction, timer_settime (a lock wait's wake-up,
// lock_wait_wakeup.h), sigaltstack, getpid, tcsetattr and raise (in a
// fault), and rt_sigaction and rt_sigprocmask directly for the C library's
// two signals, which its sigaction and sigprocmask refuse.

#include "platform/linux/process/signals.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>

#include "platform/linux/process/fault_restore.h"
#include "platform/linux/process/lock_wait_wakeup.h"

namespace callroll {
namespace {

// Each would otherwise end the process and leave the caller's line raw.
constexpr int kTerminating[] = {SIGTERM, SIGINT,  SIGQUIT,   SIGUSR1, SIGUSR2, SIGALRM,
                                SIGPWR,  SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,   SIGSTKFLT};
// Each would dump core: a fault's core is kept, another process's signal ends the run.
constexpr int kCoreDumping[] = {SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE, SIGSEGV, SIGSYS};
constexpr int kIgnored[] = {SIGPIPE, SIGTSTP, SIGTTIN, SIGTTOU, SIGXFSZ};
// The C library keeps these for itself (thread cancelling, set-ID calls in
// threads); the program uses neither, and unhandled they end it.
constexpr int kLibraryOwn[] = {32, 33};

volatile std::sig_atomic_t termination = 0;
volatile std::sig_atomic_t hangUp = 0;

// The stack a fault is handled on: an overflowed one has no room left.
alignas(16) char faultStack[64 * 1024];

extern "C" void noteSignal(int signalNumber) {
  if (signalNumber == SIGHUP) {
    hangUp = 1;
  } else {
    termination = 1;
  }
  startWaitTimerTicking();
}

// Sent by another process: kill, sigqueue, tgkill with its process number.
bool sentFromOutside(const siginfo_t& info) {
  const bool sent = info.si_code == SI_USER || info.si_code == SI_QUEUE || info.si_code == SI_TKILL;
  return sent && info.si_pid != getpid();
}

extern "C" void onCoreDumpingSignal(int signalNumber, siginfo_t* info, void*) {
  if (sentFromOutside(*info)) {
    termination = 1;
    startWaitTimerTicking();
    return;
  }
  restoreTerminalsAfterFault();
  struct sigaction fallBack {};
  fallBack.sa_handler = SIG_DFL;
  sigemptyset(&fallBack.sa_mask);
  sigaction(signalNumber, &fallBack, nullptr);
  // Blocked until the handler returns, then taken with the default action:
  // at the faulting instruction's own state, which also ends a fault that
  // would not recur (a breakpoint, a refused system call) and an abort.
  raise(signalNumber);
}

sigset_t makeEndingSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGHUP);
  for (int signalNumber : kTerminating) sigaddset(&set, signalNumber);
  for (int signalNumber = SIGRTMIN + 1; signalNumber <= SIGRTMAX; ++signalNumber) {
    sigaddset(&set, signalNumber);
  }
  return set;
}

// The kernel's own record of a handled signal's action, taken from one the
// C library installed (with its return trampoline) and given as it is to
// its two signals. Large enough for any architecture's layout.
struct KernelAction {
  alignas(8) std::uint8_t bytes[64];
};

void handleLibraryOwnLike(int installed) {
  KernelAction action{};
  constexpr long kKernelSigsetSize = 8;
  if (syscall(SYS_rt_sigaction, installed, nullptr, &action, kKernelSigsetSize) != 0) return;
  for (int signalNumber : kLibraryOwn) {
    syscall(SYS_rt_sigaction, signalNumber, &action, nullptr, kKernelSigsetSize);
  }
}

extern "C" void ignoreLockTimer(int) {}

void installLockTimerHandler() {
  struct sigaction lockTimer {};
  lockTimer.sa_handler = ignoreLockTimer;
  sigemptyset(&lockTimer.sa_mask);
  lockTimer.sa_flags = 0;  // no SA_RESTART: the blocked fcntl returns EINTR
  sigaction(lockTimerSignal(), &lockTimer, nullptr);
}

// The kernel's signal mask, a bit for each signal, set directly: the C
// library's sigprocmask leaves its own two out.
using KernelMask = std::uint64_t;

constexpr KernelMask maskOf(int signalNumber) { return KernelMask{1} << (signalNumber - 1); }

// Every signal given a handler or ignored below.
KernelMask handledSignals() {
  KernelMask mask = maskOf(SIGHUP);
  for (int signalNumber : kTerminating) mask |= maskOf(signalNumber);
  for (int signalNumber : kCoreDumping) mask |= maskOf(signalNumber);
  for (int signalNumber : kIgnored) mask |= maskOf(signalNumber);
  // The C library's two, the lock timer's and every other real-time one.
  for (int signalNumber = kLibraryOwn[0]; signalNumber <= SIGRTMAX; ++signalNumber) {
    mask |= maskOf(signalNumber);
  }
  return mask;
}

void changeKernelMask(int how, KernelMask signals) {
  syscall(SYS_rt_sigprocmask, how, &signals, nullptr, sizeof signals);
}

bool installed = false;

}  // namespace

void holdSignalsUntilHandled() { changeKernelMask(SIG_BLOCK, handledSignals()); }

void installSignalHandlers() {
  if (installed) return;
  installed = true;
  struct sigaction action {};
  action.sa_handler = noteSignal;
  // A handler running for one ending signal is not interrupted by another.
  action.sa_mask = endingSignals();
  action.sa_flags = 0;
  sigaction(SIGHUP, &action, nullptr);
  for (int signalNumber : kTerminating) sigaction(signalNumber, &action, nullptr);
  for (int signalNumber = SIGRTMIN + 1; signalNumber <= SIGRTMAX; ++signalNumber) {
    sigaction(signalNumber, &action, nullptr);
  }
  handleLibraryOwnLike(SIGTERM);

  stack_t stack{};
  stack.ss_sp = faultStack;
  stack.ss_size = sizeof faultStack;
  sigaltstack(&stack, nullptr);
  struct sigaction fault {};
  fault.sa_sigaction = onCoreDumpingSignal;
  fault.sa_mask = endingSignals();
  fault.sa_flags = SA_SIGINFO | SA_ONSTACK;
  for (int signalNumber : kCoreDumping) sigaction(signalNumber, &fault, nullptr);

  installLockTimerHandler();

  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  for (int signalNumber : kIgnored) sigaction(signalNumber, &ignore, nullptr);

  // Held since the start, or blocked by the board: a wait relies on the
  // ending signals' getting through outside its check of the flags. One
  // that came meanwhile is taken here.
  changeKernelMask(SIG_UNBLOCK, handledSignals());
}

bool terminationRequested() { return termination != 0; }
bool hangUpReceived() { return hangUp != 0; }

bool toldToEndOrHungUp() { return terminationRequested() || hangUpReceived(); }

const sigset_t& endingSignals() {
  static const sigset_t set = makeEndingSignals();
  return set;
}

int lockTimerSignal() { return SIGRTMIN; }

}  // namespace callroll
