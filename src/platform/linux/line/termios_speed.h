#pragma once

// A terminal's speed as the kernel holds it, through termios2, which carries
// any rate in bit/s. <termios.h> knows only the fixed B constants, and its
// tcsetattr cannot put back a rate set as "other": a speed saved by
// tcgetattr alone would not restore. Kept in its own unit because the
// kernel's <asm/termbits.h> clashes with <termios.h>.

namespace callroll {

struct LineSpeed {
  unsigned baudBits = 0;     // the speed bits of c_cflag (CBAUD and CIBAUD)
  unsigned inputSpeed = 0;   // bit/s
  unsigned outputSpeed = 0;  // bit/s
  bool operator==(const LineSpeed&) const = default;
};

// Reads the speed of the terminal fd into *speed. False when fd is no
// terminal or has hung up.
bool readLineSpeed(int fd, LineSpeed* speed);

// Puts back a speed read by readLineSpeed, leaving every other setting alone.
bool writeLineSpeed(int fd, const LineSpeed& speed);

// Sets input and output of the terminal fd to exactly bitsPerSecond, also a
// rate without a B constant; the driver may round it to what the hardware
// can do. Every other setting stays.
bool setExactSpeed(int fd, unsigned bitsPerSecond);

}  // namespace callroll
