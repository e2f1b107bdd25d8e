#pragma once

// The terminal settings the caller's line runs with, worked out from the
// settings found on the terminal. Pure, so that tests can check framing that
// a pseudo-terminal would not keep (it forces CS8 and no parity).

#include <termios.h>

#include "platform/serial_port.h"

namespace callroll {

struct DeviceTermios {
  termios attributes{};
  // Non-zero: a rate without a B constant, to be set through termios2 once
  // the attributes are in place; attributes then keep the speed found.
  unsigned exactSpeed = 0;
};

// For a serial device: raw bytes both ways, polling reads (VMIN = VTIME = 0),
// no flow control, CLOCAL and CREAD set, HUPCL clear; and, unless the speed
// is 0, the speed with 8N1 or 7E1 (dataBits 7 with parityCode 2), one stop
// bit. Speed 0 leaves speed and framing as found. settings.speed must not be
// negative.
DeviceTermios deviceTermios(const termios& found, const PortSettings& settings);

// For a terminal on standard input used as the caller's line: no echo, no
// canonical input, no signals from keys, no XON/XOFF, no input or output
// translation, polling reads; speed, framing and modem control as found.
termios standardLineTermios(const termios& found);

}  // namespace callroll
