#pragma once

// The caller's line on a connected socket that the board hands the door
// (its "socket" or DOOR32 way of running a door), with the board's telnet
// session on it. The drop file's port still decides the caller kind: any
// port 1 to 9 is the caller on this socket.

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "codec/telnet_codec.h"
#include "platform/linux/line/line_channel.h"
#include "platform/linux/process/file_descriptor.h"
#include "platform/serial_port.h"

namespace callroll {

class LinuxSocketLine : public SerialPort {
 public:
  // descriptor: the connected stream socket (checkedCallerLine), or -1 for a
  // line that cannot be opened. When the socket is also the door's standard
  // input or output, select() calls onStandardLine, since the local console
  // then shares the caller's connection and has to fall silent.
  // sendStallLimit: how long a send may go without the peer taking a byte
  // before it counts as a lost carrier (shorter only in tests).
  explicit LinuxSocketLine(int descriptor, std::function<void()> onStandardLine = {},
                           std::chrono::milliseconds sendStallLimit = kSendStallLimit);
  // Closes the line as close() does, and the door's own descriptor.
  ~LinuxSocketLine() override;
  LinuxSocketLine(const LinuxSocketLine&) = delete;
  LinuxSocketLine& operator=(const LinuxSocketLine&) = delete;

  void select(int portNumber) override;
  // Speed and framing mean nothing on a socket; the FOSSIL speed rules and
  // seven data bits apply as on every line.
  void open(PortSettings& settings) override;
  // A socket the board handed over is no COM<n> device: a missing one is
  // told where the command line is read.
  PortOpenFailure openFailure() const override { return {}; }
  void setCarrierMode(int mode) override;
  void purgeInput() override;
  bool inputWaiting() override;
  std::uint8_t readChar() override;
  // The bytes go when the line next looks at the caller (inputWaiting,
  // carrierLost, purgeInput) or closes, or once 64 KiB wait.
  void sendText(std::string_view bytes) noexcept override;
  // Sends what waits first. Lost once the peer has closed or reset the
  // connection, after a send that passed the stall limit, and once the
  // process is told to end; after SIGHUP too when the socket is the door's
  // standard input or output.
  bool carrierLost() override;
  // Idempotent; the line can be opened again. Never shuts the connection
  // down: the board goes on with the call on its own descriptor.
  void close() noexcept override;

  // The descriptor on which the caller's input arrives, for a wait; -1 while
  // the line is not open or has hung up.
  int pollFd() const;

 private:
  void take(std::string_view received);
  void sendRaw(std::string_view bytes) noexcept;
  void sendHeldOutput() noexcept;

  int fd_;
  // fd_ when it is the door's own (above 2); a standard descriptor stays open
  // for the console.
  FileDescriptor owned_;
  bool standardLine_ = false;  // fd_ is also standard input or output
  std::function<void()> onStandardLine_;

  bool selected_ = false;
  bool open_ = false;
  LineChannel channel_;
  bool sevenBit_ = false;
  int carrierMode_ = 0;
  TelnetDecoder decoder_;
  std::string keys_;  // decoded keys not yet read, from keysRead_ on
  std::size_t keysRead_ = 0;
  std::unique_ptr<char[]> heldOutput_;  // telnet-escaped, not yet sent
  std::size_t heldSize_ = 0;
};

}  // namespace callroll
