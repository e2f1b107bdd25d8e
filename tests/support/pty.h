#pragma once

// A pseudo-terminal pair standing in for the caller's modem. The test holds
// the master as the far end: a reader thread drains it continuously (a
// slave write stalls once about 16 KB lie unread), keeping every byte that
// arrives. The slave is preset the way a board might leave its port, with
// settings the program would not choose itself, and the helper keeps a
// descriptor of its own on it, so that the settings can be read back after
// the program has closed the line.

#include <termios.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <limits>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace callroll::testkit {

class PseudoTerminal {
 public:
  // Slave preset: B2400, CS8, two stop bits, RTS/CTS flow control, HUPCL,
  // ICRNL, IXON, OPOST with ONLCR, ECHO, ICANON, ISIG, VMIN 1.
  PseudoTerminal();
  ~PseudoTerminal();
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  const std::string& slavePath() const { return slavePath_; }
  // The helper's own descriptor on the slave, open while the pair lives.
  int slaveFd() const { return slave_; }
  termios slaveSettings() const;

  // The bytes the far end has received so far.
  std::string received() const;
  // Waits until at least count bytes have arrived or limit has passed, and
  // returns what has arrived by then.
  std::string waitForBytes(std::size_t count,
                           std::chrono::milliseconds limit = std::chrono::seconds(5)) const;

  // The far end sends bytes (the caller types).
  void type(std::string_view bytes);
  // The far end hangs up: the master is closed, and the slave then reads
  // end of input, fails writes with EIO and polls POLLHUP.
  void hangUp();
  // The far end hangs up by itself once count bytes have arrived.
  void hangUpAfter(std::size_t count);
  // The far end stops reading once count bytes have arrived, and stays
  // connected: the slave's writes then stall once its buffer is full.
  void stopReadingAfter(std::size_t count);
  // The far end reads again.
  void readAgain();

 private:
  void drain();
  void closeMaster();

  int master_ = -1;
  int slave_ = -1;
  std::string slavePath_;
  // tells the reader to hang up ('h'), read again ('g') or stop ('q')
  int wake_[2] = {-1, -1};

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::string received_;
  std::size_t hangUpAfter_ = std::numeric_limits<std::size_t>::max();
  std::size_t stopReadingAfter_ = std::numeric_limits<std::size_t>::max();
  bool hungUp_ = false;
  std::thread reader_;
};

}  // namespace callroll::testkit
