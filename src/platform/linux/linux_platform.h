#pragma once

// The whole platform on Linux, wired together for one run: the current
// directory's files, the terminal on standard input and output, the local
// clock, the console speaker, the caller's line and the waits between them.

#include <memory>

#include "platform/linux/console/linux_console.h"
#include "platform/linux/console/linux_speaker.h"
#include "platform/linux/line/caller_line.h"
#include "platform/linux/line/linux_serial_port.h"
#include "platform/linux/line/linux_socket_line.h"
#include "platform/linux/process/linux_clock.h"
#include "platform/linux/process/linux_waiter.h"
#include "platform/linux/storage/linux_file_system.h"
#include "platform/platform.h"

namespace callroll {

class LinuxPlatform {
 public:
  // line: where the caller is, as the command line named it; checked before
  // anything of the platform opens a file.
  explicit LinuxPlatform(const CallerLine& line = {});
  LinuxPlatform(const LinuxPlatform&) = delete;
  LinuxPlatform& operator=(const LinuxPlatform&) = delete;

  Platform& platform() { return platform_; }

 private:
  LinuxSerialPort serialPortFor(const CallerLine& line);
  SerialPort& callerPort();
  int callerPollFd() const;

  CallerLine line_;
  // Destroyed in reverse order: the line is left as found before the
  // terminal's settings are restored.
  LinuxFileSystem files_;
  LinuxConsole console_;
  LinuxClock clock_;
  LinuxSpeaker speaker_;
  LinuxSerialPort port_;
  std::unique_ptr<LinuxSocketLine> socket_;  // for a line on a socket, or one not there
  LinuxWaiter waiter_;
  Platform platform_;
};

}  // namespace callroll
