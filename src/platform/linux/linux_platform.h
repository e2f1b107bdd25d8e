#pragma once

// The whole platform on Linux, wired together for one run: the current
// directory's files, the terminal on standard input and output, the local
// clock, the console speaker, the caller's line and the waits between them.

#include "platform/linux/linux_clock.h"
#include "platform/linux/linux_console.h"
#include "platform/linux/linux_file_system.h"
#include "platform/linux/linux_serial_port.h"
#include "platform/linux/linux_speaker.h"
#include "platform/linux/linux_waiter.h"
#include "platform/platform.h"

namespace callroll {

class LinuxPlatform {
 public:
  LinuxPlatform();
  LinuxPlatform(const LinuxPlatform&) = delete;
  LinuxPlatform& operator=(const LinuxPlatform&) = delete;

  Platform& platform() { return platform_; }

 private:
  // Destroyed in reverse order: the line is left as found before the
  // terminal's settings are restored.
  LinuxFileSystem files_;
  LinuxConsole console_;
  LinuxClock clock_;
  LinuxSpeaker speaker_;
  LinuxSerialPort port_;
  LinuxWaiter waiter_;
  Platform platform_;
};

}  // namespace callroll
