/*
 * Drives LinuxSerialPort from the far end, with a pseudo-terminal, a socket pair or a pair of
 * pipes in place of the caller's line. A fixture prepares the line, selects and opens the port,
 * and a test then types, reads or hangs up at the other end while it watches carrierLost(),
 * pollFd() and the terminal settings. The settings are read through the test's own slave
 * descriptor, so they can be compared before open(), while the line runs and after close(). The
 * signal tests go through inChild(), and the last tests check the termios builders on plain
 * structures, for framing a pseudo-terminal does not keep.
 */
#include "platform/linux/line/linux_serial_port.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <thread>

#include "platform/linux/line/line_termios.h"
#include "platform/linux/line/termios_speed.h"
#include "platform/linux/process/signals.h"
#include "support/bytes.h"
#include "support/in_child.h"
#include "support/pty.h"
#include "support/temp_dir.h"

namespace callroll {
namespace {

using callroll::testkit::inChild;

using callroll::testkit::byte;
using callroll::testkit::bytesEqual;
using callroll::testkit::PseudoTerminal;
using callroll::testkit::ScopedTempDir;
using std::chrono::milliseconds;
namespace fs = std::filesystem;

// Input processing that would change or swallow a caller's byte: ICRNL turns 13 into 10, IXON
// takes 17 and 19 for itself, ISTRIP cuts 255 down to 127.
constexpr tcflag_t kRawInputOff = ICRNL | INLCR | IGNCR | IXON | IXOFF | IXANY | ISTRIP;
// With ICANON left on, a single key would wait for the end of its line; with ISIG, byte 3 would
// become a signal instead of input.
constexpr tcflag_t kRawLocalOff = ECHO | ECHONL | ICANON | ISIG | IEXTEN;

PortSettings settingsAt(std::int32_t speed, std::int16_t dataBits = 8, std::int16_t parity = 0,
                        std::int16_t driver = 0) {
  PortSettings settings;
  settings.portNumber = 1;
  settings.dataBits = dataBits;
  settings.parityCode = parity;
  settings.speed = speed;
  settings.driverSelection = driver;
  return settings;
}

// Goes through readLineSpeed rather than cfgetospeed, so that a rate without a B constant, such as
// 14400, comes back as its number.
LineSpeed speedOf(int fd) {
  LineSpeed speed;
  readLineSpeed(fd, &speed);
  return speed;
}

// Every byte value, over and over: far more than a pseudo-terminal buffers.
std::string allBytes(std::size_t size) {
  std::string bytes;
  // The values run 0 to 255 and start again at 0, so the stream includes 10, which output
  // processing with ONLCR would send as 13 10.
  for (std::size_t i = 0; i < size; ++i) bytes += static_cast<char>(i % 256);
  return bytes;
}

// Polls until the line has a byte for the program, as a caller's typing
// reaches the slave a moment after the master's write.
bool awaitInput(LinuxSerialPort& port) {
  // At least 5 seconds in all (500 rounds of 10 ms) before giving up. The byte that ends the wait
  // stays in the port's lookahead_, so the next readChar() returns it.
  for (int round = 0; round < 500; ++round) {
    if (port.inputWaiting()) return true;
    std::this_thread::sleep_for(milliseconds(10));
  }
  return false;
}

// The rate is compared only as far as c_cflag holds it. A rate without a B constant needs
// speedOf() as well.
void expectSameSettings(const termios& expected, const termios& actual) {
  EXPECT_EQ(expected.c_iflag, actual.c_iflag);
  EXPECT_EQ(expected.c_oflag, actual.c_oflag);
  EXPECT_EQ(expected.c_lflag, actual.c_lflag);
  EXPECT_EQ(expected.c_cflag, actual.c_cflag);
  for (int i = 0; i < NCCS; ++i) EXPECT_EQ(expected.c_cc[i], actual.c_cc[i]) << "c_cc[" << i << "]";
}

void expectRaw(const termios& t) {
  EXPECT_EQ(t.c_iflag & kRawInputOff, 0u);
  EXPECT_EQ(t.c_oflag & OPOST, 0u);
  EXPECT_EQ(t.c_lflag & kRawLocalOff, 0u);
  // With VMIN and VTIME both 0 a read returns at once, with 0 bytes when nothing waits.
  // inputWaiting() relies on that: on a terminal it takes 0 bytes for a hang-up only if the far
  // end is seen to have gone.
  EXPECT_EQ(t.c_cc[VMIN], 0);
  EXPECT_EQ(t.c_cc[VTIME], 0);
}

// Names a test row after its name field, in test names and in messages.
constexpr auto rowName = [](const auto& info) { return std::string(info.param.name); };

// The caller's line through "COM1", a link to the slave of a pseudo-terminal.
class DevicePortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    signal(SIGPIPE, SIG_IGN);
    // The link has to exist before select(), which looks for it with lstat and would otherwise
    // choose the standard line.
    fs::create_symlink(modem.slavePath(), dir.file("COM1"));
    port.select(1);
    // Taken before any open(), since this is the state that close() is measured against.
    boardSettings = modem.slaveSettings();
  }

  void openAt(PortSettings settings) { port.open(settings); }

  ScopedTempDir dir;
  PseudoTerminal modem;
  termios boardSettings{};
  int standardLineCalls = 0;
  // Declared last, so that it is built after the directory and counter it uses and destroyed
  // first, while the pseudo-terminal still exists. With -1 for both board descriptors, a wrong
  // turn to the standard line would leave the port unopened.
  LinuxSerialPort port{dir.path(), -1, -1, [this] { ++standardLineCalls; }};
};

TEST_F(DevicePortTest, SelectingAnExistingLinkKeepsTheConsole) { EXPECT_EQ(standardLineCalls, 0); }

TEST_F(DevicePortTest, FarEndGetsExactlyTheBytesSent) {
  openAt(settingsAt(19200));
  const std::string controls = "A" + byte(10) + "B" + byte(13) + byte(12) + byte(255) + byte(0) +
                               byte(27) + "[2J" + byte(10) + byte(13);
  const std::string bulk = allBytes(100000);
  // Two sends compared as one stream, so a byte lost, doubled or reordered where they meet would
  // show.
  port.sendText(controls);
  port.sendText(bulk);
  EXPECT_TRUE(bytesEqual(controls + bulk, modem.waitForBytes(controls.size() + bulk.size())));
}

// In the last row the board leaves 14400, the program asks for 38400, the line runs at 38400 while
// open, and close() has to bring back 14400.
struct SpeedCase {
  const char* name;
  unsigned boardSpeed;  // what the board left on the line
  std::int32_t askedSpeed;
  unsigned runningSpeed;  // what the line runs at while open
};
void PrintTo(const SpeedCase& row, std::ostream* out) { *out << row.name; }

class DeviceSpeedTest : public DevicePortTest, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(DeviceSpeedTest, OpenSetsTheLineAndCloseLeavesItAsFoundButHupcl) {
  const SpeedCase& row = GetParam();
  // The pseudo-terminal already runs at 2400, so only another rate has to be set first.
  if (row.boardSpeed != 2400) {
    ASSERT_TRUE(setExactSpeed(modem.slaveFd(), row.boardSpeed));
  }
  // SetUp's copy was made before the rate changed, and the speed bits are part of c_cflag, so the
  // board's settings are read again.
  boardSettings = modem.slaveSettings();
  const LineSpeed boardSpeed = speedOf(modem.slaveFd());

  openAt(settingsAt(row.askedSpeed));
  const termios running = modem.slaveSettings();
  expectRaw(running);
  EXPECT_EQ(running.c_cflag & CRTSCTS, 0u);
  EXPECT_EQ(running.c_cflag & HUPCL, 0u);
  // CLOCAL keeps the terminal driver from acting on the modem's carrier line; the port watches the
  // carrier itself in carrierLost().
  EXPECT_NE(running.c_cflag & CLOCAL, 0u);
  EXPECT_NE(running.c_cflag & CREAD, 0u);
  // Speed 0 leaves the framing alone, two stop bits included.
  EXPECT_EQ(running.c_cflag & CSTOPB, row.askedSpeed == 0 ? tcflag_t{CSTOPB} : 0u);
  EXPECT_EQ(speedOf(modem.slaveFd()).outputSpeed, row.runningSpeed);
  EXPECT_EQ(speedOf(modem.slaveFd()).inputSpeed, row.runningSpeed);
  EXPECT_FALSE(port.carrierLost());

  port.close();
  termios expected = boardSettings;
  // HUPCL is the one flag that close() does not put back.
  expected.c_cflag &= ~HUPCL;
  expectSameSettings(expected, modem.slaveSettings());
  // Checked apart from the attributes because closeDevice() restores the rate in a step of its
  // own, writeLineSpeed() after tcsetattr(); 14400 has no B constant that the attributes could
  // carry.
  EXPECT_EQ(speedOf(modem.slaveFd()), boardSpeed);
}

INSTANTIATE_TEST_SUITE_P(Speeds, DeviceSpeedTest,
                         ::testing::Values(SpeedCase{"standardRate", 2400, 19200, 19200},
                                           SpeedCase{"rateAsFound", 2400, 2400, 2400},
                                           SpeedCase{"rateWithoutBConstant", 2400, 14400, 14400},
                                           SpeedCase{"speed0KeepsRateAndFraming", 2400, 0, 2400},
                                           SpeedCase{"highStandardRate", 2400, 115200, 115200},
                                           SpeedCase{"boardLeftOtherRate", 14400, 38400, 38400}),
                         rowName);

TEST_F(DevicePortTest, CallerInputArrivesUntranslatedAndWaitsUntilRead) {
  openAt(settingsAt(2400));
  modem.type("x" + byte(13) + byte(255));
  ASSERT_TRUE(awaitInput(port));
  EXPECT_TRUE(port.inputWaiting());  // asking consumes nothing
  EXPECT_EQ(port.readChar(), 'x');
  // awaitInput() took in only the 'x'. For the 13 and the 255, readChar() finds lookahead_ empty
  // and calls inputWaiting() itself.
  EXPECT_EQ(port.readChar(), 13);
  EXPECT_EQ(port.readChar(), 255);
  EXPECT_FALSE(port.inputWaiting());
}

TEST_F(DevicePortTest, SevenBitLineMasksTheParityBit) {
  openAt(settingsAt(2400, 7, 2));
  // 'S' is 0x53 and goes out as 0xD3. Since dataBits is 7, readChar() masks with 0x7F and gives
  // 0x53 again; the mask is the port's own work and does not depend on the terminal's framing.
  modem.type(byte('S' | 0x80));
  ASSERT_TRUE(awaitInput(port));
  EXPECT_EQ(port.readChar(), 'S');
}

TEST_F(DevicePortTest, PurgeDropsEverythingTypedAhead) {
  openAt(settingsAt(2400));
  modem.type("abc");
  // This moves the 'a' into lookahead_ and leaves "bc" in the terminal's queue, so the purge has
  // to empty both places.
  ASSERT_TRUE(awaitInput(port));
  port.purgeInput();
  EXPECT_FALSE(port.inputWaiting());
  // A new byte still arrives, so the purge dropped what was waiting without ending the line.
  modem.type("d");
  ASSERT_TRUE(awaitInput(port));
  EXPECT_EQ(port.readChar(), 'd');
}

TEST_F(DevicePortTest, ClosedMasterIsALostCarrier) {
  openAt(settingsAt(2400));
  EXPECT_FALSE(port.carrierLost());
  EXPECT_GE(port.pollFd(), 0);
  modem.hangUp();
  EXPECT_TRUE(port.carrierLost());
  EXPECT_EQ(port.pollFd(), -1);
  port.sendText("sign-off");  // returns: nothing more can go out
  // With the carrier gone, closeDevice() flushes the output instead of draining it, so this does
  // not wait for a reader that no longer exists.
  port.close();
  // The second call finds open_ false and returns before it touches a descriptor.
  port.close();
}

TEST_F(DevicePortTest, CarrierMode2IgnoresInputOnceTheCarrierIsLost) {
  openAt(settingsAt(2400));
  port.setCarrierMode(2);
  modem.type("x");
  ASSERT_TRUE(awaitInput(port));
  modem.hangUp();
  // The 'x' is already in lookahead_, yet it is refused: in mode 2 inputWaiting() checks the
  // carrier before it looks at the byte it holds. In another mode the byte would still be
  // reported.
  EXPECT_FALSE(port.inputWaiting());
}

// The parameter is the carrier mode. In mode 2 sendText() hands the channel carrierLost() to ask
// during the send; in mode 0 the channel has to notice the hang-up by itself.
class HangUpDuringSendTest : public DevicePortTest, public ::testing::WithParamInterface<int> {};

TEST_P(HangUpDuringSendTest, SendStopsOnceTheFarEndHangsUp) {
  openAt(settingsAt(2400));
  port.setCarrierMode(GetParam());
  modem.hangUpAfter(1000);
  const std::string bulk = allBytes(200000);
  port.sendText(bulk);  // returns instead of waiting on the dead line
  const std::string arrived = modem.waitForBytes(bulk.size(), milliseconds(100));
  // At least the 1000 bytes read before the hang-up arrived, but not all 200000, so the send was
  // under way when the line went and stopped short.
  EXPECT_GE(arrived.size(), 1000u);
  EXPECT_LT(arrived.size(), bulk.size());
  EXPECT_TRUE(port.carrierLost());
}

INSTANTIATE_TEST_SUITE_P(CarrierModes, HangUpDuringSendTest, ::testing::Values(0, 2));

// A far end that stays connected but stops reading: once the
// pseudo-terminal's buffer is full, a send takes nothing more. With the
// stall limit shortened, the send gives up, the carrier reads as lost and
// close() leaves the terminal as the board left it; on the COM1 link and on
// the board's own connection, in both carrier modes.
struct StallCase {
  const char* name;
  bool standardLine;
  int carrierMode;
};
void PrintTo(const StallCase& row, std::ostream* out) { *out << row.name; }

class StalledSendTest : public ::testing::TestWithParam<StallCase> {};

TEST_P(StalledSendTest, ASendTheFarEndTakesNothingOfForTheLimitIsALostCarrier) {
  constexpr milliseconds kLimit{300};
  const StallCase& row = GetParam();
  signal(SIGPIPE, SIG_IGN);
  ScopedTempDir dir;
  PseudoTerminal modem;
  const termios boardSettings = modem.slaveSettings();
  if (!row.standardLine) fs::create_symlink(modem.slavePath(), dir.file("COM1"));
  // On the COM1 rows the board's connection is -1, so the stall can only be met on the device.
  const int boardFd = row.standardLine ? modem.slaveFd() : -1;
  LinuxSerialPort port(dir.path(), boardFd, boardFd, {}, kLimit);
  port.select(1);
  PortSettings settings = settingsAt(2400);
  port.open(settings);
  // May follow open(), which leaves the carrier mode as it is.
  port.setCarrierMode(row.carrierMode);
  modem.stopReadingAfter(1000);

  const auto start = std::chrono::steady_clock::now();
  port.sendText(allBytes(1 << 20));
  // Only a lower bound holds. The limit counts from the last byte the line took, so the time spent
  // filling the buffer comes on top of the 300 ms.
  EXPECT_GE(std::chrono::steady_clock::now() - start, kLimit);
  EXPECT_TRUE(port.carrierLost());
  EXPECT_EQ(port.pollFd(), -1);
  EXPECT_LT(modem.received().size(), std::size_t{1} << 20);

  port.close();
  termios expected = boardSettings;
  // A device comes back with HUPCL cleared; the board's own connection comes back with exactly the
  // settings found.
  if (!row.standardLine) expected.c_cflag &= ~HUPCL;
  expectSameSettings(expected, modem.slaveSettings());
  // F_GETFD fails on a closed descriptor, so this shows that close() left the board's open.
  EXPECT_NE(fcntl(modem.slaveFd(), F_GETFD), -1);
}

INSTANTIATE_TEST_SUITE_P(Lines, StalledSendTest,
                         ::testing::Values(StallCase{"com1Mode0", false, 0},
                                           StallCase{"com1Mode2", false, 2},
                                           StallCase{"standardLineMode0", true, 0},
                                           StallCase{"standardLineMode2", true, 2}),
                         rowName);

// The rows cover both sides of the FOSSIL check: 300, 38400 and 0 pass, 14400, 57600 and 115200 do
// not, and the same 57600 opens with driver 0.
struct DriverCase {
  const char* name;
  std::int16_t driver;
  std::int32_t speed;
  bool opens;
};
void PrintTo(const DriverCase& row, std::ostream* out) { *out << row.name; }

class DriverSelectionTest : public DevicePortTest,
                            public ::testing::WithParamInterface<DriverCase> {};

TEST_P(DriverSelectionTest, FossilTakesOnlyItsSpeeds) {
  const DriverCase& row = GetParam();
  PortSettings settings = settingsAt(row.speed, 8, 0, row.driver);
  // A marker that shows whether open() wrote to the field.
  settings.interruptWord = 7;
  port.open(settings);
  EXPECT_EQ(port.carrierLost(), !row.opens);
  // Only the FOSSIL refusal clears interruptWord. A speed of -2400 with driver 0 is turned away
  // later, in openDevice(), which leaves the settings alone, so the 7 survives although the port
  // stays closed.
  EXPECT_EQ(settings.interruptWord, row.driver == 1 && !row.opens ? 0 : 7);
  if (!row.opens) {
    // Both refusals come before the device is opened, so the terminal must be just as the board
    // left it.
    expectSameSettings(boardSettings, modem.slaveSettings());
    port.sendText("hello");
    EXPECT_EQ(modem.waitForBytes(1, milliseconds(100)), "");
  }
  port.close();
}

INSTANTIATE_TEST_SUITE_P(Drivers, DriverSelectionTest,
                         ::testing::Values(DriverCase{"fossil57600", 1, 57600, false},
                                           DriverCase{"fossil14400", 1, 14400, false},
                                           DriverCase{"fossil115200", 1, 115200, false},
                                           DriverCase{"fossil300", 1, 300, true},
                                           DriverCase{"fossil38400", 1, 38400, true},
                                           DriverCase{"fossilSpeed0", 1, 0, true},
                                           DriverCase{"uart57600", 0, 57600, true},
                                           DriverCase{"uartNegative", 0, -2400, false}),
                         rowName);

struct UnopenableCase {
  const char* name;
  std::function<void(const ScopedTempDir&)> makeCom1;
};
void PrintTo(const UnopenableCase& row, std::ostream* out) { *out << row.name; }

class UnopenableDeviceTest : public ::testing::TestWithParam<UnopenableCase> {};

TEST_P(UnopenableDeviceTest, ReadsAsLostCarrierAndSendsNothing) {
  ScopedTempDir dir;
  GetParam().makeCom1(dir);
  int standardLineCalls = 0;
  LinuxSerialPort port(dir.path(), -1, -1, [&] { ++standardLineCalls; });
  port.select(1);
  PortSettings settings = settingsAt(2400);
  port.open(settings);
  // lstat sees the entry itself, so even a link to nothing counts as a device and the console is
  // not silenced.
  EXPECT_EQ(standardLineCalls, 0);
  EXPECT_TRUE(port.carrierLost());
  EXPECT_EQ(port.pollFd(), -1);
  EXPECT_FALSE(port.inputWaiting());
  port.sendText("hello");
  port.close();
  EXPECT_FALSE(fs::exists(dir.file("missing")));  // nothing created
  // is_regular_file follows links and is false for the dangling one, so the size is asked only
  // where there is a file.
  if (fs::is_regular_file(dir.file("COM1"))) {
    EXPECT_EQ(fs::file_size(dir.file("COM1")), 0u);
  }
}

void danglingLink(const ScopedTempDir& dir) {
  fs::create_symlink(dir.file("missing"), dir.file("COM1"));
}

// This one can be opened, but isatty() refuses it, so openDevice() gives up before anything is
// written and the file stays at 0 bytes.
void regularFile(const ScopedTempDir& dir) {
  std::fclose(std::fopen(dir.file("COM1").c_str(), "w"));
}

INSTANTIATE_TEST_SUITE_P(Devices, UnopenableDeviceTest,
                         ::testing::Values(UnopenableCase{"danglingLink", danglingLink},
                                           UnopenableCase{"regularFile", regularFile}),
                         rowName);

// A serial device the board opened and hands down (DOOR32.SYS comm type 1):
// used as a COM link, through a duplicate, and left to the board as found.
TEST(InheritedDeviceTest, IsTheCom1LinkAndStaysOpenForTheBoardAsFound) {
  signal(SIGPIPE, SIG_IGN);
  PseudoTerminal modem;
  // Plays the board's descriptor, numbered 3 or higher to keep clear of the standard ones. The
  // port makes a further duplicate of it.
  const int handed = fcntl(modem.slaveFd(), F_DUPFD_CLOEXEC, 3);
  // Duplicates share their file status flags, so if the port set O_NONBLOCK on its own, the change
  // would show here.
  const int boardFlags = fcntl(handed, F_GETFL);
  termios found = modem.slaveSettings();
  {
    // The inner scope ends the port's life before the checks below, so they cover its destructor
    // as well as close().
    LinuxSerialPort port(InheritedDevice{handed});
    port.select(1);
    PortSettings settings = settingsAt(9600);
    port.open(settings);
    expectRaw(modem.slaveSettings());
    EXPECT_FALSE(port.carrierLost());
    port.sendText("list" + byte(255));
    EXPECT_TRUE(bytesEqual("list" + byte(255), modem.waitForBytes(5)));
    modem.type("c");
    ASSERT_TRUE(awaitInput(port));
    EXPECT_EQ(port.readChar(), 'c');
    port.close();
  }
  // One comparison covers two things: changed flags differ, and a closed descriptor gives -1.
  EXPECT_EQ(boardFlags, fcntl(handed, F_GETFL)) << "the board's descriptor stays open as it was";
  found.c_cflag &= ~static_cast<tcflag_t>(HUPCL);
  expectSameSettings(found, modem.slaveSettings());
  ::close(handed);
}

TEST(InheritedDeviceTest, NoDescriptorReadsAsLostCarrier) {
  LinuxSerialPort port(InheritedDevice{-1});
  // An inherited port becomes a device without a look for COM1; open() then finds no descriptor to
  // duplicate and leaves it closed.
  port.select(1);
  PortSettings settings = settingsAt(9600);
  port.open(settings);
  EXPECT_TRUE(port.carrierLost());
  EXPECT_EQ(port.pollFd(), -1);
  port.sendText("nothing");
  port.close();
}

TEST(LocalPortTest, PortZeroSelectsNothing) {
  ScopedTempDir dir;
  int standardLineCalls = 0;
  LinuxSerialPort port(dir.path(), -1, -1, [&] { ++standardLineCalls; });
  // select() returns at once for 0 and the line stays at None, so open() has neither a device nor
  // a standard line to set up.
  port.select(0);
  PortSettings settings = settingsAt(2400);
  port.open(settings);
  EXPECT_EQ(standardLineCalls, 0);
  EXPECT_TRUE(port.carrierLost());
}

// The caller's line when there is no "COM1": the board's connection, here a
// pseudo-terminal's slave as standard input and output.
class StandardLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    signal(SIGPIPE, SIG_IGN);
    boardSettings = modem.slaveSettings();
  }

  ScopedTempDir dir;
  PseudoTerminal modem;
  termios boardSettings{};
  int standardLineCalls = 0;
  LinuxSerialPort port{dir.path(), modem.slaveFd(), modem.slaveFd(),
                       [this] { ++standardLineCalls; }};
};

TEST_F(StandardLineTest, TerminalIsRawWhileOpenAndRestoredByClose) {
  port.select(1);
  EXPECT_EQ(standardLineCalls, 1);
  // None of this reaches the terminal, as openStandardLine() is given no settings: it keeps
  // running at 2400 with its own framing. The 7 data bits still make readChar() mask its bytes,
  // which the 3 and 13 typed below do not show.
  PortSettings settings = settingsAt(19200, 7, 2);
  port.open(settings);
  const termios running = modem.slaveSettings();
  expectRaw(running);
  EXPECT_EQ(running.c_cflag, boardSettings.c_cflag);  // speed, framing and HUPCL untouched
  EXPECT_EQ(speedOf(modem.slaveFd()).outputSpeed, 2400u);

  const std::string bytes = "A" + byte(10) + "B" + byte(255) + byte(13);
  port.sendText(bytes);
  EXPECT_TRUE(bytesEqual(bytes, modem.waitForBytes(bytes.size())));
  modem.type(byte(3) + byte(13));  // Ctrl-C and Enter are plain bytes
  ASSERT_TRUE(awaitInput(port));
  EXPECT_EQ(port.readChar(), 3);
  EXPECT_EQ(port.readChar(), 13);
  EXPECT_FALSE(port.carrierLost());

  port.close();
  // Compared without clearing HUPCL first, unlike on a device.
  expectSameSettings(boardSettings, modem.slaveSettings());
  EXPECT_NE(fcntl(modem.slaveFd(), F_GETFD), -1);  // the board's descriptor stays open
}

TEST_F(StandardLineTest, HungUpTerminalIsALostCarrier) {
  port.select(1);
  PortSettings settings = settingsAt(2400);
  port.open(settings);
  modem.hangUp();
  EXPECT_TRUE(port.carrierLost());
  EXPECT_EQ(port.pollFd(), -1);
  port.close();
}

// A connected pair of sockets: [0] the program's end, [1] the caller's.
struct SocketPair {
  SocketPair() { socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends); }
  ~SocketPair() {
    for (int end : ends) {
      if (end >= 0) ::close(end);
    }
  }
  // The destructor closes both ends, so a copy would close the same descriptors a second time.
  SocketPair(const SocketPair&) = delete;
  SocketPair& operator=(const SocketPair&) = delete;

  void closeCallerEnd() {
    ::close(ends[1]);
    // Marks the end as closed, so that the destructor does not close a number that may by then
    // belong to another descriptor.
    ends[1] = -1;
  }

  int ends[2] = {-1, -1};
};

// A socket as the board's connection, used as it is.
class SocketLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A write to a socket whose peer has gone raises SIGPIPE, which by default ends the process.
    // Ignored, it lets the write fail with EPIPE.
    signal(SIGPIPE, SIG_IGN);
    port.select(1);
    PortSettings settings = settingsAt(2400);
    port.open(settings);
  }

  std::string readFarEnd(std::size_t count) {
    std::string bytes(count, '\0');
    std::size_t got = 0;
    while (got < count) {
      // A stream may hand over fewer bytes than asked for, so the loop goes on until count is
      // reached. At end of input or on an error it stops, and the shorter string then fails the
      // caller's comparison.
      const ssize_t n = ::read(sockets.ends[1], bytes.data() + got, count - got);
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    return bytes;
  }

  ScopedTempDir dir;
  SocketPair sockets;
  LinuxSerialPort port{dir.path(), sockets.ends[0], sockets.ends[0]};
};

TEST_F(SocketLineTest, BytesPassBothWaysUnchanged) {
  const std::string bytes = byte(10) + byte(13) + byte(255) + byte(0);
  port.sendText(bytes);
  EXPECT_TRUE(bytesEqual(bytes, readFarEnd(bytes.size())));
  ASSERT_EQ(::write(sockets.ends[1], "s", 1), 1);
  ASSERT_TRUE(awaitInput(port));
  EXPECT_EQ(port.readChar(), 's');
  EXPECT_FALSE(port.carrierLost());
}

TEST_F(SocketLineTest, FarEndClosingIsALostCarrier) {
  sockets.closeCallerEnd();
  EXPECT_TRUE(port.carrierLost());
  port.sendText("sign-off");
  EXPECT_EQ(port.pollFd(), -1);
}

TEST_F(SocketLineTest, PurgeDrainsWhatWasSent) {
  ASSERT_EQ(::write(sockets.ends[1], "abc", 3), 3);
  // Neither a terminal flush nor a wait is needed: what one end of a local socket pair writes can
  // be read at the other at once, and the purge reads and drops it.
  port.purgeInput();
  EXPECT_FALSE(port.inputWaiting());
  // An empty socket whose far end is still open must not be taken for the end of input.
  EXPECT_FALSE(port.carrierLost());
}

// Pipes as the board's connection: [0] read end, [1] write end of each.
class PipeLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    signal(SIGPIPE, SIG_IGN);
    ASSERT_EQ(pipe(toProgram), 0);
    ASSERT_EQ(pipe(fromProgram), 0);
    // Built here rather than as a plain member, since the pipe descriptors exist only after the
    // two calls above.
    port.emplace(dir.path(), toProgram[0], fromProgram[1]);
    port->select(1);
    PortSettings settings = settingsAt(2400);
    port->open(settings);
  }
  void TearDown() override {
    // The port goes first, while its descriptors are open. It never closes the board's connection,
    // so the loop below does.
    port.reset();
    for (int end : {toProgram[0], toProgram[1], fromProgram[0], fromProgram[1]}) {
      if (end >= 0) ::close(end);
    }
  }
  static void closeEnd(int& end) {
    ::close(end);
    end = -1;
  }

  ScopedTempDir dir;
  int toProgram[2] = {-1, -1};
  int fromProgram[2] = {-1, -1};
  std::optional<LinuxSerialPort> port;
};

TEST_F(PipeLineTest, BytesPassAndPurgeDrains) {
  port->sendText("ab" + byte(10));
  char arrived[3] = {};
  ASSERT_EQ(::read(fromProgram[0], arrived, 3), 3);
  EXPECT_EQ(std::string(arrived, 3), "ab" + byte(10));
  ASSERT_EQ(::write(toProgram[1], "xyz", 3), 3);
  ASSERT_TRUE(port->inputWaiting());
  EXPECT_EQ(port->readChar(), 'x');
  // The 'x' has been read, so "yz" is still in the pipe and nothing is held in lookahead_.
  port->purgeInput();
  EXPECT_FALSE(port->inputWaiting());
  EXPECT_FALSE(port->carrierLost());
}

TEST_F(PipeLineTest, EndOfInputIsALostCarrier) {
  // This was the last write end, so the read end now reports a hang-up.
  closeEnd(toProgram[1]);
  EXPECT_TRUE(port->carrierLost());
}

TEST_F(PipeLineTest, BrokenPipeOnASendIsALostCarrier) {
  closeEnd(fromProgram[0]);
  port->sendText("sign-off");
  // The input pipe is still open at both ends here, so the loss can only come from the send.
  EXPECT_TRUE(port->carrierLost());
}

TEST(PortSignalTest, SighupIsALostCarrierOnlyOnTheStandardLine) {
  // The number returned names the step that failed: 1 for a carrier lost before the signal, 2 for
  // a standard line that ignored SIGHUP, 3 for a device that took it as a loss.
  EXPECT_EQ(inChild([] {
              installSignalHandlers();
              ScopedTempDir dir;
              SocketPair sockets;
              LinuxSerialPort standard(dir.path(), sockets.ends[0], sockets.ends[0]);
              standard.select(1);
              PseudoTerminal modem;
              fs::create_symlink(modem.slavePath(), dir.file("COM2"));
              // The default descriptors 0 and 1 stay unused, since COM2 exists and select() takes
              // the device.
              LinuxSerialPort device(dir.path());
              device.select(2);
              PortSettings settings = settingsAt(2400);
              standard.open(settings);
              device.open(settings);
              if (standard.carrierLost() || device.carrierLost()) return 1;
              raise(SIGHUP);
              if (!standard.carrierLost()) return 2;
              if (device.carrierLost()) return 3;
              return 0;
            }),
            0);
}

TEST(PortSignalTest, TerminationIsALostCarrier) {
  EXPECT_EQ(inChild([] {
              installSignalHandlers();
              ScopedTempDir dir;
              PseudoTerminal modem;
              fs::create_symlink(modem.slavePath(), dir.file("COM1"));
              LinuxSerialPort device(dir.path());
              device.select(1);
              PortSettings settings = settingsAt(2400);
              device.open(settings);
              if (device.carrierLost()) return 1;
              raise(SIGTERM);
              // Unlike SIGHUP, SIGTERM ends the carrier on a device too, although its far end is
              // still connected.
              return device.carrierLost() ? 0 : 2;
            }),
            0);
}

// The framing that a pseudo-terminal cannot keep, checked on the settings
// built for a device.
struct FramingCase {
  const char* name;
  tcflag_t foundFraming;  // CSIZE, parity and stop bits the board left
  speed_t foundSpeed;
  PortSettings asked;
  tcflag_t framing;  // expected CSIZE, parity and stop bits
  speed_t speed;     // expected B constant in the attributes
  // 0 when the attributes carry the whole rate. For 14400 they keep the B9600 found, and
  // openDevice() sets 14400 afterwards with setExactSpeed().
  unsigned exactSpeed;
};
void PrintTo(const FramingCase& row, std::ostream* out) { *out << row.name; }

constexpr tcflag_t kFramingBits = CSIZE | PARENB | PARODD | CMSPAR | CSTOPB;

class DeviceTermiosTest : public ::testing::TestWithParam<FramingCase> {};

TEST_P(DeviceTermiosTest, BuildsFramingAndSpeed) {
  const FramingCase& row = GetParam();
  termios found{};
  // Everything that raw mode has to remove starts out set, so a flag found clear below was cleared
  // by deviceTermios().
  found.c_iflag = ICRNL | IXON | IXOFF | IXANY | INPCK | ISTRIP;
  found.c_oflag = OPOST | ONLCR;
  found.c_lflag = ECHO | ICANON | ISIG | IEXTEN;
  found.c_cflag = row.foundFraming | CRTSCTS | HUPCL | CREAD;
  found.c_cc[VMIN] = 1;
  found.c_cc[VTIME] = 5;
  cfsetspeed(&found, row.foundSpeed);

  const DeviceTermios built = deviceTermios(found, row.asked);
  const termios& t = built.attributes;
  expectRaw(t);
  EXPECT_EQ(t.c_iflag & INPCK, 0u);
  EXPECT_EQ(t.c_cflag & kFramingBits, row.framing);
  EXPECT_EQ(t.c_cflag & (CRTSCTS | HUPCL), 0u);
  EXPECT_EQ(t.c_cflag & (CLOCAL | CREAD), tcflag_t{CLOCAL | CREAD});
  EXPECT_EQ(cfgetospeed(&t), row.speed);
  EXPECT_EQ(cfgetispeed(&t), row.speed);
  EXPECT_EQ(t.c_cflag & CBAUD, row.speed);
  EXPECT_EQ(built.exactSpeed, row.exactSpeed);
}

// In the first row a line found at 8 data bits and two stop bits is asked for 2400, 7 and parity
// code 2, and becomes CS7 with even parity and one stop bit. The last row asks for speed 0 with
// the same framing and keeps CS8 and B38400: B0 would tell the driver to hang up.
INSTANTIATE_TEST_SUITE_P(
    Framings, DeviceTermiosTest,
    ::testing::Values(
        FramingCase{"sevenEven", CS8 | CSTOPB, B9600, settingsAt(2400, 7, 2), CS7 | PARENB, B2400,
                    0},
        FramingCase{"eightNoneFromOdd", CS7 | PARENB | PARODD, B9600, settingsAt(19200), CS8,
                    B19200, 0},
        FramingCase{"rateWithoutBConstant", CS8, B9600, settingsAt(14400), CS8, B9600, 14400},
        FramingCase{"speed0KeepsAll", CS7 | PARENB | CSTOPB, B1200, settingsAt(0, 8, 0),
                    CS7 | PARENB | CSTOPB, B1200, 0},
        FramingCase{"speed0NeverB0", CS8, B38400, settingsAt(0, 7, 2), CS8, B38400, 0}),
    rowName);

TEST(StandardLineTermiosTest, RawWithSpeedFramingAndModemControlAsFound) {
  termios found{};
  found.c_iflag = ICRNL | INLCR | IGNCR | IXON | IXOFF | IXANY | BRKINT | ISTRIP;
  found.c_oflag = OPOST | ONLCR;
  found.c_lflag = ECHO | ECHONL | ICANON | ISIG | IEXTEN;
  found.c_cflag = CS7 | PARENB | CSTOPB | HUPCL | CREAD;
  cfsetspeed(&found, B9600);
  const termios t = standardLineTermios(found);
  expectRaw(t);
  // The whole word must match, HUPCL and two stop bits included, since the board's own connection
  // gets only its input, output and local processing changed.
  EXPECT_EQ(t.c_cflag, found.c_cflag);
}

}  // namespace
}  // namespace callroll
