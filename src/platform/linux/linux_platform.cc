/*
 * Builds the devices for one run from the caller's line, choosing between serial port and socket
 * once, at construction.
 */
#include "platform/linux/linux_platform.h"

namespace callroll {

// Members initialise in header order: line_ before port_ and socket_, which read it, and platform_
// last, since callerPort() looks at both.
LinuxPlatform::LinuxPlatform(const CallerLine& line, std::chrono::milliseconds commitLockLimit)
    : line_(checkedCallerLine(line)),
      files_(commitLockLimit),
      port_(serialPortFor(line_)),
      socket_(
          line_.kind == CallerLine::Kind::Socket || line_.kind == CallerLine::Kind::Unopened
              ? std::make_unique<LinuxSocketLine>(line_.descriptor, [this] { console_.silence(); })
              : nullptr),
      waiter_([this] { return console_.keyboardPollFd(); }, [this] { return callerPollFd(); }),
      platform_{files_, console_, clock_, speaker_, callerPort(), waiter_} {}

LinuxSerialPort LinuxPlatform::serialPortFor(const CallerLine& line) {
  if (line.kind == CallerLine::Kind::Device)
    return LinuxSerialPort(InheritedDevice{line.descriptor});
  return LinuxSerialPort(".", 0, 1, [this] { console_.silence(); });
}

SerialPort& LinuxPlatform::callerPort() {
  if (socket_) return *socket_;
  return port_;
}

// Asked afresh on every call, because a socket line answers -1 once closed or hung up.
int LinuxPlatform::callerPollFd() const { return socket_ ? socket_->pollFd() : port_.pollFd(); }

}  // namespace callroll
