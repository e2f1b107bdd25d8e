#pragma once

// The caller's line: the serial port the drop file names. The eight
// operations of a serial driver kit, plus select(), which picks the device
// for a port number before anything is shown, so that a line shared with the
// console is known early. None of them fails: a port that cannot be opened
// sends nothing and reads its carrier as lost, a line that has gone takes
// sends without them going anywhere. sendText() and close() do not even
// throw: every way out of a run ends with the closing, which restores the
// line, and the sign-off just before it has nothing to trap.

#include <cstdint>
#include <string>
#include <string_view>

namespace callroll {

struct PortSettings {
  std::int16_t portNumber = 0;
  std::uint16_t interruptWord = 0;   // 0: the port's usual line; may be overwritten
  std::int16_t dataBits = 8;         // 8 or 7
  std::int16_t parityCode = 0;       // 0 none, 2 even
  std::int32_t speed = 0;            // bit/s; 0 leaves speed and framing as they are
  std::int16_t handshakeCode = 0;    // always 0: no flow control
  std::int16_t driverSelection = 0;  // 0 the UART directly, 1 the FOSSIL rules
  bool operator==(const PortSettings&) const = default;
};

// The speeds a FOSSIL driver can be asked for; any other leaves a port
// opened through it unopened.
inline bool fossilAcceptsSpeed(std::int32_t speed) {
  constexpr std::int32_t kSpeeds[] = {0, 300, 1200, 2400, 4800, 9600, 19200, 38400};
  for (const std::int32_t accepted : kSpeeds) {
    if (speed == accepted) return true;
  }
  return false;
}

// Why open() left the device of the port unopened, for the sysop: a line
// that sends nothing is otherwise seen only by the caller.
struct PortOpenFailure {
  int number = 0;      // a failure number (core/run_failure.h); 0: nothing failed
  std::string device;  // "COM1 -> /dev/ttyUSB0"
  std::string reason;  // in a sysop's words: "it does not exist"
  bool operator==(const PortOpenFailure&) const = default;
};

class SerialPort {
 public:
  virtual ~SerialPort() = default;

  // Picks the device of port n (1 to 9) for the rest of the run. Called once,
  // as soon as the drop file has named a port other than 0.
  virtual void select(int portNumber) = 0;

  virtual void open(PortSettings& settings) = 0;
  // After open(): why the device that select() picked could not be opened
  // as a line (missing, not permitted, not a terminal). Number 0 when it
  // was opened, when the caller's line is standard input and output or a
  // line the board handed down, and when the settings asked for nothing.
  virtual PortOpenFailure openFailure() const = 0;
  // 0: a send waits for the port whatever the carrier. 2: once the carrier is
  // gone a send gives up after at most one more byte, and inputWaiting() is false.
  virtual void setCarrierMode(int mode) = 0;
  virtual void purgeInput() = 0;
  virtual bool inputWaiting() = 0;
  // Called only after inputWaiting() answered true.
  virtual std::uint8_t readChar() = 0;
  virtual bool carrierLost() = 0;
  virtual void sendText(std::string_view bytes) noexcept = 0;
  // Leaves the line as it was before open(), so the call stays up.
  virtual void close() noexcept = 0;
};

}  // namespace callroll
