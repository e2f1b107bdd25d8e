#pragma once

// The caller's line on Linux: the device that "COM<n>" in the board's
// directory names (a link to a serial device or to a pseudo-terminal), or,
// when there is no such file, the board's own connection on standard input
// and output; or a serial device the board opened and hands down.

#include <termios.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/linux/line/line_channel.h"
#include "platform/linux/line/termios_speed.h"
#include "platform/linux/process/fault_restore.h"
#include "platform/linux/process/file_descriptor.h"
#include "platform/serial_port.h"

namespace callroll {

// A serial device the board has opened and hands the door on descriptor fd
// (DOOR32.SYS comm type 1); -1 for one that is not there.
struct InheritedDevice {
  int fd = -1;
};

class LinuxSerialPort : public SerialPort {
 public:
  // linkDirectory holds the "COM<n>" files. inputFd and outputFd are the
  // board's connection, used (never closed) when "COM<n>" does not exist;
  // select() then calls onStandardLine, since the local console shares that
  // connection and has to fall silent.
  // sendStallLimit: how long a send may go without the line taking a byte
  // before it counts as a lost carrier (shorter only in tests).
  explicit LinuxSerialPort(std::string linkDirectory = ".", int inputFd = 0, int outputFd = 1,
                           std::function<void()> onStandardLine = {},
                           std::chrono::milliseconds sendStallLimit = kSendStallLimit);
  // Any port 1 to 9 is the inherited device. The door works on a duplicate
  // descriptor of its own, so closing leaves the board's open.
  explicit LinuxSerialPort(InheritedDevice device,
                           std::chrono::milliseconds sendStallLimit = kSendStallLimit);
  // Closes the line as close() does.
  ~LinuxSerialPort() override;
  LinuxSerialPort(const LinuxSerialPort&) = delete;
  LinuxSerialPort& operator=(const LinuxSerialPort&) = delete;

  void select(int portNumber) override;
  void open(PortSettings& settings) override;
  PortOpenFailure openFailure() const override { return openFailure_; }
  void setCarrierMode(int mode) override;
  void purgeInput() override;
  bool inputWaiting() override;
  std::uint8_t readChar() override;
  // Also true once the process is told to end (SIGTERM, SIGINT), so that the
  // run goes to its end step, after SIGHUP when the line is standard input
  // and output, and after a send that passed the stall limit.
  bool carrierLost() override;
  void sendText(std::string_view bytes) noexcept override;
  // Idempotent; never waits for a line that has gone.
  void close() noexcept override;

  // The descriptor on which the caller's input arrives, for a wait; -1 while
  // the line is not open or has hung up.
  int pollFd() const;

 private:
  enum class Line { None, Device, Standard };

  void openDevice(const PortSettings& settings);
  void openStandardLine();
  void closeDevice(bool carrierGone);
  void closeStandardLine(bool carrierGone);

  std::string linkDirectory_;
  int inputFd_;
  int outputFd_;
  std::function<void()> onStandardLine_;

  Line line_ = Line::None;
  std::string devicePath_;
  int portNumber_ = 0;
  PortOpenFailure openFailure_;
  bool inherited_ = false;
  int inheritedFd_ = -1;

  bool open_ = false;
  FileDescriptor device_;  // the device's own descriptor; empty on the standard line
  int readFd_ = -1;        // device_ or the board's standard input
  int writeFd_ = -1;       // device_ or the board's standard output
  bool terminal_ = false;  // readFd_ is a terminal; savedTermios_ holds its settings
  termios savedTermios_{};
  FaultRestore faultRestore_;  // savedTermios_ (HUPCL cleared on a device) while open
  LineSpeed savedSpeed_{};
  bool modemLines_ = false;
  int savedModemLines_ = 0;
  LineChannel channel_;  // the sends, the purge of a pipe or socket, the hang-up
  bool sevenBit_ = false;
  int carrierMode_ = 0;
  int lookahead_ = -1;  // a byte inputWaiting() has taken in, not yet read
};

}  // namespace callroll
