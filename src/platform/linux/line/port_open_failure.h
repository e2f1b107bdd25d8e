#pragma once

// A COM<n> device that could not be opened as the caller's line, told the
// way the error log tells it: the port, where its link leads, and why. The
// failure number is always 57, a device error, as DOS gave for a port it
// could not use; the reason tells the kind.
//
// System calls: readlink, for where the link leads as the sysop made it.

#include <string>

#include "platform/serial_port.h"

namespace callroll {

// The failure of opening devicePath (the "COM<n>" of port portNumber):
// error is the errno of the open, or 0 for a device that opened but is no
// terminal.
PortOpenFailure portOpenFailure(const std::string& devicePath, int portNumber, int error);

}  // namespace callroll
