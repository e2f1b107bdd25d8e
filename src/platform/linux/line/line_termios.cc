// Builds termios values only: no system call here but the cfset*/cfget*
// helpers, which work on the struct alone.

#include "platform/linux/line/line_termios.h"

#include <optional>
#include <utility>

namespace callroll {
namespace {

// The rates with a B constant. 134.5 bit/s (B134) has no whole-number rate.
constexpr std::pair<unsigned, speed_t> kStandardSpeeds[] = {
    {50, B50},           {75, B75},           {110, B110},         {150, B150},
    {200, B200},         {300, B300},         {600, B600},         {1200, B1200},
    {1800, B1800},       {2400, B2400},       {4800, B4800},       {9600, B9600},
    {19200, B19200},     {38400, B38400},     {57600, B57600},     {115200, B115200},
    {230400, B230400},   {460800, B460800},   {500000, B500000},   {576000, B576000},
    {921600, B921600},   {1000000, B1000000}, {1152000, B1152000}, {1500000, B1500000},
    {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000}, {3500000, B3500000},
    {4000000, B4000000},
};

std::optional<speed_t> standardSpeed(unsigned bitsPerSecond) {
  for (const auto& [rate, code] : kStandardSpeeds) {
    if (rate == bitsPerSecond) return code;
  }
  return std::nullopt;
}

constexpr tcflag_t kInputTranslation =
    IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IUCLC | IXON | IXOFF | IXANY;
constexpr tcflag_t kLocalProcessing = ECHO | ECHONL | ICANON | ISIG | IEXTEN;

void makePolling(termios& t) {
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
}

void setFraming(termios& t, const PortSettings& settings) {
  const bool sevenEven = settings.dataBits == 7 && settings.parityCode == 2;
  t.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB);
  t.c_cflag |= sevenEven ? (CS7 | PARENB) : CS8;
}

}  // namespace

DeviceTermios deviceTermios(const termios& found, const PortSettings& settings) {
  DeviceTermios result;
  termios& t = result.attributes;
  t = found;
  // cfmakeraw also forces CS8 and no parity: framing is set apart below.
  // No INPCK: a byte with a parity error arrives as it is, never as NUL.
  t.c_iflag &= ~(kInputTranslation | INPCK);
  t.c_oflag &= ~OPOST;
  t.c_lflag &= ~kLocalProcessing;
  t.c_cflag &= ~(CRTSCTS | HUPCL);
  t.c_cflag |= CLOCAL | CREAD;
  makePolling(t);
  if (settings.speed == 0) return result;

  setFraming(t, settings);
  const auto bitsPerSecond = static_cast<unsigned>(settings.speed);
  if (const auto code = standardSpeed(bitsPerSecond)) {
    t.c_cflag &= ~CIBAUD;  // input speed follows the output speed
    cfsetspeed(&t, *code);
  } else {
    result.exactSpeed = bitsPerSecond;
  }
  return result;
}

termios standardLineTermios(const termios& found) {
  termios t = found;
  t.c_iflag &= ~kInputTranslation;
  t.c_oflag &= ~OPOST;
  t.c_lflag &= ~kLocalProcessing;
  makePolling(t);
  return t;
}

}  // namespace callroll
