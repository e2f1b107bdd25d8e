// The modem-control lines of a serial device: open raises DTR and RTS, close
// puts back exactly the DTR and RTS the board left, with TIOCMBIS and
// TIOCMBIC alone, never TIOCMSET (which would also write OUT1, OUT2 and
// LOOP). A pseudo-terminal has no modem lines, and tests never open a real
// serial device, so this file stands in for the driver: it defines ioctl for
// the whole test program and answers the modem-line requests on one chosen
// pseudo-terminal from a register of its own, passing every other call on
// to the kernel.

#include <gtest/gtest.h>
#include <stdarg.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/linux/line/linux_serial_port.h"
#include "support/pty.h"
#include "support/temp_dir.h"

namespace {

// The lines TIOCMSET would write besides DTR and RTS, numbered as the
// kernel's <asm/termios.h> numbers them (glibc's headers leave them out).
constexpr int kOut1 = 0x2000;
constexpr int kOut2 = 0x4000;
constexpr int kLoop = 0x8000;

// The device whose modem lines are emulated; 0 for none.
dev_t emulatedDevice = 0;
int modemRegister = 0;
std::vector<std::string> modemCalls;

bool emulated(int fd) {
  struct stat status {};
  return emulatedDevice != 0 && fstat(fd, &status) == 0 && status.st_rdev == emulatedDevice;
}

std::string linesText(int lines) {
  std::string text;
  const std::pair<int, const char*> names[] = {{TIOCM_DTR, "DTR"}, {TIOCM_RTS, "RTS"},
                                               {kOut1, "OUT1"},    {kOut2, "OUT2"},
                                               {kLoop, "LOOP"},    {TIOCM_CAR, "CAR"}};
  for (const auto& [bit, name] : names) {
    if ((lines & bit) != 0) text += text.empty() ? name : std::string("|") + name;
  }
  return text;
}

}  // namespace

extern "C" int ioctl(int fd, unsigned long request, ...) noexcept {
  va_list arguments;
  va_start(arguments, request);
  void* argument = va_arg(arguments, void*);
  va_end(arguments);
  if (emulated(fd)) {
    int* lines = static_cast<int*>(argument);
    switch (request) {
      case TIOCMGET:
        *lines = modemRegister;
        return 0;
      case TIOCMBIS:
        modemCalls.push_back("TIOCMBIS " + linesText(*lines));
        modemRegister |= *lines;
        return 0;
      case TIOCMBIC:
        modemCalls.push_back("TIOCMBIC " + linesText(*lines));
        modemRegister &= ~*lines;
        return 0;
      case TIOCMSET:
        modemCalls.push_back("TIOCMSET " + linesText(*lines));
        modemRegister = *lines;
        return 0;
      default:
        break;
    }
  }
  return static_cast<int>(syscall(SYS_ioctl, fd, request, argument));
}

namespace callroll {
namespace {

struct ModemCase {
  const char* name;
  int boardLines;  // what the board left on the line
  std::vector<std::string> closeCalls;
};

void PrintTo(const ModemCase& row, std::ostream* out) { *out << row.name; }

class ModemLines : public ::testing::TestWithParam<ModemCase> {
 protected:
  void SetUp() override {
    std::filesystem::create_symlink(modem.slavePath(), dir.file("COM1"));
    struct stat status {};
    ASSERT_EQ(0, stat(modem.slavePath().c_str(), &status));
    emulatedDevice = status.st_rdev;
    modemCalls.clear();
  }
  void TearDown() override { emulatedDevice = 0; }

  testkit::ScopedTempDir dir;
  testkit::PseudoTerminal modem;
};

TEST_P(ModemLines, OpenRaisesDtrAndRtsAndClosePutsBackWhatTheBoardLeft) {
  const int board = GetParam().boardLines | TIOCM_CAR;
  modemRegister = board;
  LinuxSerialPort port(dir.path(), -1, -1);
  port.select(1);
  PortSettings settings{.portNumber = 1, .speed = 2400};
  port.open(settings);
  EXPECT_EQ(modemRegister, board | TIOCM_DTR | TIOCM_RTS);
  EXPECT_FALSE(port.carrierLost());
  EXPECT_EQ(modemCalls, std::vector<std::string>{"TIOCMBIS DTR|RTS"});

  modemCalls.clear();
  port.close();
  EXPECT_EQ(modemCalls, GetParam().closeCalls);
  EXPECT_EQ(linesText(modemRegister), linesText(board));
}

INSTANTIATE_TEST_SUITE_P(
    AsTheBoardLeftThem, ModemLines,
    ::testing::Values(ModemCase{"BothRaised", TIOCM_DTR | TIOCM_RTS | kOut2, {"TIOCMBIS DTR|RTS"}},
                      ModemCase{"BothLowered", kOut1, {"TIOCMBIC DTR|RTS"}},
                      ModemCase{"DtrOnly", TIOCM_DTR | kLoop, {"TIOCMBIS DTR", "TIOCMBIC RTS"}},
                      ModemCase{"RtsOnly", TIOCM_RTS, {"TIOCMBIS RTS", "TIOCMBIC DTR"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A carrier that drops shows as lost.
TEST_F(ModemLines, DcdIsTheCarrier) {
  modemRegister = TIOCM_CAR;
  LinuxSerialPort port(dir.path(), -1, -1);
  port.select(1);
  PortSettings settings{.portNumber = 1, .speed = 2400};
  port.open(settings);
  EXPECT_FALSE(port.carrierLost());
  modemRegister &= ~TIOCM_CAR;
  EXPECT_TRUE(port.carrierLost());
}

}  // namespace
}  // namespace callroll
