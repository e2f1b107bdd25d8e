// TCGETS2 and TCSETS2 on struct termios2: the speed bits of c_cflag with
// c_ispeed and c_ospeed, where BOTHER in the bits means "the rate in the
// speed fields". Every call reads the whole settings first and changes only
// the speed, so it composes with tcsetattr done elsewhere. Nothing here
// touches flags, framing or modem lines.

#include "platform/linux/line/termios_speed.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace callroll {
namespace {

constexpr unsigned kSpeedBits = CBAUD | (CBAUD << IBSHIFT);

bool changeSpeed(int fd, unsigned baudBits, unsigned inputSpeed, unsigned outputSpeed) {
  termios2 settings{};
  if (ioctl(fd, TCGETS2, &settings) != 0) return false;
  settings.c_cflag = (settings.c_cflag & ~kSpeedBits) | (baudBits & kSpeedBits);
  settings.c_ispeed = inputSpeed;
  settings.c_ospeed = outputSpeed;
  return ioctl(fd, TCSETS2, &settings) == 0;
}

}  // namespace

bool readLineSpeed(int fd, LineSpeed* speed) {
  termios2 settings{};
  if (ioctl(fd, TCGETS2, &settings) != 0) return false;
  *speed = {settings.c_cflag & kSpeedBits, settings.c_ispeed, settings.c_ospeed};
  return true;
}

bool writeLineSpeed(int fd, const LineSpeed& speed) {
  return changeSpeed(fd, speed.baudBits, speed.inputSpeed, speed.outputSpeed);
}

bool setExactSpeed(int fd, unsigned bitsPerSecond) {
  return changeSpeed(fd, BOTHER | (BOTHER << IBSHIFT), bitsPerSecond, bitsPerSecond);
}

}  // namespace callroll
