#pragma once

// A COM<n> device that could not be opened as the caller's line, told the
// way the error log tells it: the port, where its link leads, and why.
//
// System calls: lstat and readlink (symbolic_links.h), for where the link
// leads.

#include <string>

#include "platform/serial_port.h"

namespace callroll {

// The failure of opening devicePath (the "COM<n>" of port portNumber):
// error is the errno of the open, or 0 for a device that opened but is no
// terminal.
PortOpenFailure portOpenFailure(const std::string& devicePath, int portNumber, int error);

}  // namespace callroll
