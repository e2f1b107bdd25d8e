// The caller's line through plain descriptors. A device is opened with
// open(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC): no controlling terminal,
// so a hang-up sends no SIGHUP, and no wait for carrier. Its settings are
// saved with tcgetattr and termios2 (termios_speed.h), its modem lines with
// TIOCMGET; open sets them with tcsetattr (and TCSETS2 for a rate without a
// B constant) and raises DTR and RTS with TIOCMBIS; close drains with
// tcdrain (or flushes with tcflush), puts everything back and restores DTR
// and RTS with TIOCMBIS and TIOCMBIC alone, never TIOCMSET, which would also
// write OUT1, OUT2 and LOOP. HUPCL is cleared at open and stays cleared: the
// last close of a port with HUPCL drops DTR and with it the call.
//
// Carrier is DCD from TIOCMGET where the device has modem lines. Elsewhere
// (a pseudo-terminal, a pipe, a socket) it holds until the far end is seen
// to hang up: POLLHUP, POLLERR or POLLRDHUP from poll, EIO or end of input
// from read, EIO or EPIPE from write.
//
// The sends, the purge of a pipe or socket and the hang-up events are the
// line channel's (line_channel.h), the same on every line, with write and
// read for its system calls; so is the limit on a send the line takes
// nothing of, after which the carrier reads as lost.
//
// A device the board opened and hands down is used through a duplicate
// (F_DUPFD_CLOEXEC) in the same way; the duplicate is what close() closes.
//
// Left out: locks (flock, TIOCEXCL, UUCP lock files), since the board owns
// the line; TIOCMIWAIT and TIOCGICOUNT, since the run checks the carrier in
// its own loop; and any speed change on standard input.

#include "platform/linux/line/linux_serial_port.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/linux/line/line_termios.h"
#include "platform/linux/line/port_open_failure.h"
#include "platform/linux/process/file_descriptor.h"
#include "platform/linux/process/signals.h"

namespace callroll {
namespace {

constexpr int kModemControl = TIOCM_DTR | TIOCM_RTS;

// A device, the board's standard input and output: plain write and read.
ssize_t writeLine(int fd, const char* bytes, std::size_t size) { return ::write(fd, bytes, size); }
ssize_t readLine(int fd, char* bytes, std::size_t size) { return ::read(fd, bytes, size); }

}  // namespace

LinuxSerialPort::LinuxSerialPort(std::string linkDirectory, int inputFd, int outputFd,
                                 std::function<void()> onStandardLine,
                                 std::chrono::milliseconds sendStallLimit)
    : linkDirectory_(std::move(linkDirectory)),
      inputFd_(inputFd),
      outputFd_(outputFd),
      onStandardLine_(std::move(onStandardLine)),
      channel_(writeLine, readLine, sendStallLimit) {}

LinuxSerialPort::LinuxSerialPort(InheritedDevice device, std::chrono::milliseconds sendStallLimit)
    : LinuxSerialPort(".", 0, 1, {}, sendStallLimit) {
  inherited_ = true;
  inheritedFd_ = device.fd;
}

LinuxSerialPort::~LinuxSerialPort() { close(); }

void LinuxSerialPort::select(int portNumber) {
  if (portNumber <= 0) return;
  if (inherited_) {
    line_ = Line::Device;
    return;
  }
  portNumber_ = portNumber;
  devicePath_ = linkDirectory_ + "/COM" + std::to_string(portNumber);
  // lstat, not stat: a link to a missing device still names the line, which
  // then cannot be opened and reads as hung up.
  struct stat entry {};
  if (lstat(devicePath_.c_str(), &entry) == 0) {
    line_ = Line::Device;
    return;
  }
  line_ = Line::Standard;
  if (onStandardLine_) onStandardLine_();
}

void LinuxSerialPort::open(PortSettings& settings) {
  installSignalHandlers();  // the line is made raw, and its sends may stall
  close();
  openFailure_ = {};
  lookahead_ = -1;
  modemLines_ = false;
  terminal_ = false;
  if (settings.driverSelection == 1 && !fossilAcceptsSpeed(settings.speed)) {
    settings.interruptWord = 0;
    return;
  }
  sevenBit_ = settings.dataBits == 7;
  if (line_ == Line::Device) {
    openDevice(settings);
  } else if (line_ == Line::Standard) {
    openStandardLine();
  }
}

void LinuxSerialPort::openDevice(const PortSettings& settings) {
  // A negative speed is no rate a line can run at; the port stays unopened.
  if (settings.speed < 0) return;
  // The duplicate shares the board's file status flags, which stay as they
  // are: every read and write follows a poll, and reads return at once.
  FileDescriptor device =
      inherited_ ? FileDescriptor(inheritedFd_ >= 0 ? fcntl(inheritedFd_, F_DUPFD_CLOEXEC, 0) : -1)
                 : openDescriptor(devicePath_, O_RDWR | O_NONBLOCK);
  if (!device.valid()) {
    if (!inherited_) openFailure_ = portOpenFailure(devicePath_, portNumber_, errno);
    return;
  }
  const int fd = device.get();
  termios found{};
  if (!isatty(fd) || tcgetattr(fd, &found) != 0 || !readLineSpeed(fd, &savedSpeed_)) {
    if (!inherited_) openFailure_ = portOpenFailure(devicePath_, portNumber_, 0);
    return;
  }
  savedTermios_ = found;
  modemLines_ = ioctl(fd, TIOCMGET, &savedModemLines_) == 0;

  termios restored = found;
  restored.c_cflag &= ~HUPCL;
  faultRestore_.keep(fd, restored);
  const DeviceTermios wanted = deviceTermios(found, settings);
  tcsetattr(fd, TCSANOW, &wanted.attributes);
  if (wanted.exactSpeed != 0) setExactSpeed(fd, wanted.exactSpeed);
  // After tcsetattr: a speed change may have dropped them.
  if (modemLines_) ioctl(fd, TIOCMBIS, &kModemControl);

  device_ = std::move(device);
  readFd_ = writeFd_ = fd;
  terminal_ = true;
  channel_.attach(fd, fd, false);
  open_ = true;
}

void LinuxSerialPort::openStandardLine() {
  if (inputFd_ < 0 || outputFd_ < 0) return;
  readFd_ = inputFd_;
  writeFd_ = outputFd_;
  termios found{};
  terminal_ = isatty(readFd_) && tcgetattr(readFd_, &found) == 0;
  if (terminal_) {
    savedTermios_ = found;
    faultRestore_.keep(readFd_, found);
    const termios raw = standardLineTermios(found);
    tcsetattr(readFd_, TCSANOW, &raw);
  }
  channel_.attach(readFd_, writeFd_, true);
  open_ = true;
}

void LinuxSerialPort::setCarrierMode(int mode) { carrierMode_ = mode; }

void LinuxSerialPort::purgeInput() {
  lookahead_ = -1;
  if (!open_ || channel_.hungUp()) return;
  if (terminal_) {
    tcflush(readFd_, TCIFLUSH);
  } else {
    channel_.purge({});  // a pipe or socket: what waits is read and dropped
  }
}

bool LinuxSerialPort::inputWaiting() {
  if (carrierMode_ == 2 && carrierLost()) return false;
  if (lookahead_ >= 0) return true;
  if (!open_ || !channel_.inputReady()) return false;
  unsigned char byte = 0;
  const ssize_t count = ::read(readFd_, &byte, 1);
  if (count == 1) {
    lookahead_ = byte;
    return true;
  }
  // A raw terminal reads 0 bytes when nothing waits, unless it has hung up;
  // elsewhere 0 is the end.
  if (count == 0 ? !terminal_ || channel_.farEndHungUp() : errno != EAGAIN && errno != EINTR) {
    channel_.setHungUp();
  }
  return false;
}

std::uint8_t LinuxSerialPort::readChar() {
  if (lookahead_ < 0 && !inputWaiting()) return 0;
  const auto byte = static_cast<std::uint8_t>(lookahead_);
  lookahead_ = -1;
  return sevenBit_ ? byte & 0x7F : byte;
}

bool LinuxSerialPort::carrierLost() {
  if (channel_.signalEnds()) return true;
  if (!open_ || channel_.hungUp()) return true;
  // DCD where the device has modem lines; elsewhere the far end's hang-up.
  if (modemLines_) {
    int lines = 0;
    if (ioctl(readFd_, TIOCMGET, &lines) == 0) return (lines & TIOCM_CAR) == 0;
    channel_.setHungUp();  // EIO: the device has gone
    return true;
  }
  return channel_.farEndHungUp();
}

void LinuxSerialPort::sendText(std::string_view bytes) noexcept {
  if (!open_) return;
  if (carrierMode_ == 2) {
    channel_.send(bytes, [this] { return carrierLost(); });
  } else {
    channel_.send(bytes);
  }
}

void LinuxSerialPort::close() noexcept {
  if (!open_) return;
  const bool carrierGone = carrierLost();
  open_ = false;
  lookahead_ = -1;
  if (line_ == Line::Device) {
    closeDevice(carrierGone);
  } else {
    closeStandardLine(carrierGone);
  }
  channel_.detach();
  readFd_ = writeFd_ = -1;
}

void LinuxSerialPort::closeDevice(bool carrierGone) {
  const int fd = readFd_;
  // Output still queued to a line that has gone would hold close() for the
  // port's closing wait (30 s by default): drop it. A drain is interrupted
  // by the board's SIGTERM.
  if (carrierGone || tcdrain(fd) != 0) tcflush(fd, TCOFLUSH);
  termios restored = savedTermios_;
  restored.c_cflag &= ~HUPCL;
  tcsetattr(fd, TCSANOW, &restored);
  faultRestore_.forget();
  writeLineSpeed(fd, savedSpeed_);
  if (modemLines_) {
    const int raised = savedModemLines_ & kModemControl;
    const int lowered = ~savedModemLines_ & kModemControl;
    if (raised != 0) ioctl(fd, TIOCMBIS, &raised);
    if (lowered != 0) ioctl(fd, TIOCMBIC, &lowered);
  }
  (void)device_.close();  // the line is given back; nothing reads a late error
}

void LinuxSerialPort::closeStandardLine(bool carrierGone) {
  if (!carrierGone && isatty(writeFd_)) tcdrain(writeFd_);
  if (terminal_) tcsetattr(readFd_, TCSANOW, &savedTermios_);
  faultRestore_.forget();
}

int LinuxSerialPort::pollFd() const { return open_ && !channel_.hungUp() ? readFd_ : -1; }

}  // namespace callroll
