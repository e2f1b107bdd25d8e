#pragma once

// Everything the run needs from the system, handed to it as one bundle.

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/file_system.h"
#include "platform/serial_port.h"
#include "platform/speaker.h"
#include "platform/waiter.h"

namespace callroll {

struct Platform {
  FileSystem& files;
  Console& console;
  Clock& clock;
  Speaker& speaker;
  SerialPort& port;
  Waiter& waiter;
};

}  // namespace callroll
