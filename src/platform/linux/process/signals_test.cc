#include "platform/linux/process/signals.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <stddef.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/linux/process/fault_restore.h"
#include "platform/linux/process/file_descriptor.h"
#include "platform/linux/process/linux_waiter.h"
#include "support/in_child.h"
#include "support/pty.h"

namespace callroll {
namespace {

using testkit::inChild;
using testkit::PseudoTerminal;

bool sameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag &&
         a.c_cflag == b.c_cflag && a.c_cc[VMIN] == b.c_cc[VMIN];
}

// In a child with its handlers installed and no core file allowed: the
// terminal at path made raw, its settings kept for a fault, then trouble.
// Answers what inChild does; 0 when the process lived on, told to end.
int withRawTerminal(const std::string& path, const std::function<void()>& trouble) {
  return inChild([&] {
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    installSignalHandlers();
    const FileDescriptor terminal = openDescriptor(path, O_RDWR);
    termios found{};
    if (!terminal.valid() || tcgetattr(terminal.get(), &found) != 0) return 1;
    termios raw = found;
    cfmakeraw(&raw);
    FaultRestore kept;
    kept.keep(terminal.get(), found);
    if (tcsetattr(terminal.get(), TCSANOW, &raw) != 0) return 2;
    trouble();
    return terminationRequested() ? 0 : 3;
  });
}

struct TroubleCase {
  const char* name;
  std::function<void()> trouble;
  int expected;  // inChild's answer: 128 + the signal that ended the child, or 0
};

void PrintTo(const TroubleCase& row, std::ostream* out) { *out << row.name; }

class FaultInTheDoor : public ::testing::TestWithParam<TroubleCase> {};

// A fault keeps its default action and core, but not the raw terminal; the
// same signal sent by another process only tells the run to end, whose end
// step restores the terminal (so the handler has left it raw).
TEST_P(FaultInTheDoor, PutsTheTerminalBackFirst) {
  PseudoTerminal terminal;
  const termios before = terminal.slaveSettings();
  EXPECT_EQ(withRawTerminal(terminal.slavePath(), GetParam().trouble), GetParam().expected);
  if (GetParam().expected != 0) {
    EXPECT_TRUE(sameModes(before, terminal.slaveSettings()));
  } else {
    EXPECT_EQ(0u, terminal.slaveSettings().c_lflag & ICANON) << "put back by the handler";
  }
}

void writeToAProtectedPage() {
  void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  *static_cast<volatile char*>(page) = 1;
}

// A wait whose ppoll the system refuses (a seccomp filter that traps it):
// the fault comes while the wait holds the ending signals blocked.
void refusedSystemCallInAWait() {
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_ppoll, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_TRAP),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  const sock_fprog program{sizeof filter / sizeof filter[0], filter};
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
      prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
    _exit(4);
  }
  sleepUntilReady(nullptr, 0, std::chrono::seconds(5), false);
}

// Another process sends the signal, as a sysop's kill does.
std::function<void()> sentByAnotherProcess(int signalNumber) {
  return [signalNumber] {
    const pid_t target = getpid();
    const pid_t sender = fork();
    if (sender == 0) _exit(kill(target, signalNumber) == 0 ? 0 : 1);
    int status = 0;
    // A signal interrupts the wait; the sender is waited for again.
    while (waitpid(sender, &status, 0) < 0 && errno == EINTR) {
    }
  };
}

const TroubleCase kTroubles[] = {
    {"SegmentationFault", writeToAProtectedPage, 128 + SIGSEGV},
    {"Abort", [] { std::abort(); }, 128 + SIGABRT},
    {"BusErrorRaised", [] { raise(SIGBUS); }, 128 + SIGBUS},
    {"BreakpointRaised", [] { raise(SIGTRAP); }, 128 + SIGTRAP},
    {"BadSystemCallRaised", [] { raise(SIGSYS); }, 128 + SIGSYS},
    {"RefusedSystemCallInAWait", refusedSystemCallInAWait, 128 + SIGSYS},
    {"SegvSentByAnotherProcess", sentByAnotherProcess(SIGSEGV), 0},
    {"AbrtSentByAnotherProcess", sentByAnotherProcess(SIGABRT), 0},
    {"FpeSentByAnotherProcess", sentByAnotherProcess(SIGFPE), 0},
};

INSTANTIATE_TEST_SUITE_P(Troubles, FaultInTheDoor, ::testing::ValuesIn(kTroubles),
                         [](const auto& info) { return std::string(info.param.name); });

// Kept settings that were given up are not put back by a later fault.
TEST(FaultRestoreTest, ForgottenSettingsStayAsTheOwnerLeftThem) {
  PseudoTerminal terminal;
  EXPECT_EQ(inChild([&] {
              const rlimit noCore{0, 0};
              setrlimit(RLIMIT_CORE, &noCore);
              installSignalHandlers();
              const FileDescriptor fd = openDescriptor(terminal.slavePath(), O_RDWR);
              termios found{};
              if (!fd.valid() || tcgetattr(fd.get(), &found) != 0) return 1;
              termios raw = found;
              cfmakeraw(&raw);
              FaultRestore kept;
              kept.keep(fd.get(), found);
              kept.forget();
              if (tcsetattr(fd.get(), TCSANOW, &raw) != 0) return 2;
              std::abort();
            }),
            128 + SIGABRT);
  EXPECT_EQ(0u, terminal.slaveSettings().c_lflag & ICANON);
}

// The lock-wait timer's signal interrupts a blocked call and ends nothing.
TEST(LockTimerSignalTest, InterruptsABlockedCallWithoutTellingTheRunToEnd) {
  EXPECT_EQ(lockTimerSignal(), SIGRTMIN);
  EXPECT_EQ(0, sigismember(&endingSignals(), lockTimerSignal()));
  EXPECT_EQ(inChild([] {
              installSignalHandlers();
              const pid_t target = getpid();
              const pid_t sender = fork();
              if (sender == 0) {
                usleep(200000);
                _exit(kill(target, lockTimerSignal()) == 0 ? 0 : 1);
              }
              char byte = 0;
              int ends[2];
              if (pipe(ends) != 0) return 1;
              // Blocks until the signal: nobody writes.
              const ssize_t got = read(ends[0], &byte, 1);
              const bool interrupted = got < 0 && errno == EINTR;
              waitpid(sender, nullptr, 0);
              return interrupted && !terminationRequested() && !hangUpReceived() ? 0 : 2;
            }),
            0);
}

// What a signal sent while the signals are held does once the handlers are
// installed: it waits until then, whoever sends it, and is then taken.
enum class Then { Ends, HangsUp, Nothing };

struct HeldCase {
  int signalNumber;
  Then then;
};

void PrintTo(const HeldCase& row, std::ostream* out) { *out << row.signalNumber; }

std::vector<HeldCase> everyHandledSignal() {
  std::vector<HeldCase> rows;
  for (int signalNumber = 1; signalNumber <= SIGRTMAX; ++signalNumber) {
    switch (signalNumber) {
      case SIGKILL:
      case SIGSTOP:
      case SIGCHLD:
      case SIGCONT:
      case SIGURG:
      case SIGWINCH:
        continue;  // neither handled nor held: they cannot be, or end nothing
      case SIGHUP:
        rows.push_back({signalNumber, Then::HangsUp});
        continue;
      case SIGPIPE:
      case SIGTSTP:
      case SIGTTIN:
      case SIGTTOU:
      case SIGXFSZ:
        rows.push_back({signalNumber, Then::Nothing});
        continue;
      default:
        rows.push_back({signalNumber, signalNumber == SIGRTMIN ? Then::Nothing : Then::Ends});
    }
  }
  return rows;
}

class HeldSignal : public ::testing::TestWithParam<HeldCase> {};

TEST_P(HeldSignal, WaitsForTheHandlersAndIsThenTaken) {
  const HeldCase row = GetParam();
  EXPECT_EQ(inChild([&] {
              holdSignalsUntilHandled();
              sentByAnotherProcess(row.signalNumber)();
              if (terminationRequested() || hangUpReceived()) return 1;
              installSignalHandlers();
              const bool asExpected = terminationRequested() == (row.then == Then::Ends) &&
                                      hangUpReceived() == (row.then == Then::HangsUp);
              return asExpected ? 0 : 2;
            }),
            0);
}

INSTANTIATE_TEST_SUITE_P(EveryHandledSignal, HeldSignal, ::testing::ValuesIn(everyHandledSignal()),
                         [](const auto& info) {
                           return "Signal" + std::to_string(info.param.signalNumber);
                         });

}  // namespace
}  // namespace callroll
