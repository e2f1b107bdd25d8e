#pragma once

// A call over a real TCP connection on 127.0.0.1, held as a socket-passing
// board holds it: the board's end, which the board hands its door, and the
// caller's end, played by the test. A reader thread drains the caller's end
// continuously, keeping every byte that arrives.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <limits>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace callroll::testkit {

// A port a board opens on 127.0.0.1 for its door to connect to.
class BoardPort {
 public:
  BoardPort();
  ~BoardPort();
  BoardPort(const BoardPort&) = delete;
  BoardPort& operator=(const BoardPort&) = delete;

  int port() const { return port_; }
  int listener() const { return listener_; }

 private:
  int listener_ = -1;
  int port_ = 0;
};

class TcpCall {
 public:
  // The call on the connection a door makes to port, taken within 10 s: the
  // board relays it to the caller unchanged, so the test's end is the
  // caller's end and there is no board's end to hand (boardFd() is -1).
  explicit TcpCall(BoardPort& port);
  // bufferBytes, when not 0: the board's end sends through a buffer and the
  // caller's end receives into one of about that size (SO_SNDBUF,
  // SO_RCVBUF), so that a caller who stops reading soon stalls the sender.
  explicit TcpCall(int bufferBytes = 0);
  ~TcpCall();
  TcpCall(const TcpCall&) = delete;
  TcpCall& operator=(const TcpCall&) = delete;

  // The board's end of the connection (close-on-exec, blocking).
  int boardFd() const { return board_; }

  // The bytes the caller has received so far, as they came off the wire.
  std::string received() const;
  // Waits until at least count bytes have arrived, the caller's end has
  // closed, or limit has passed; returns what has arrived by then.
  std::string waitForBytes(std::size_t count,
                           std::chrono::milliseconds limit = std::chrono::seconds(5)) const;
  // True once the far end has closed the connection towards the caller.
  bool closedByFarEnd() const;

  // The caller sends bytes.
  void type(std::string_view bytes);
  // The caller stops reading once count bytes have arrived, and stays
  // connected.
  void stopReadingAfter(std::size_t count);
  // The caller reads again.
  void readAgain();
  // The caller hangs up: its end is closed (FIN).
  void hangUp();
  // The caller's end is closed with the connection reset (RST).
  void reset();

 private:
  void drain();
  void closeCaller(bool abortive);

  int board_ = -1;
  int caller_ = -1;
  int wake_[2] = {-1, -1};

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::string received_;
  bool closedByFarEnd_ = false;
  bool hungUp_ = false;
  std::size_t stopReadingAfter_ = std::numeric_limits<std::size_t>::max();
  std::thread reader_;
};

// What a telnet client makes of bytes a door sent: the data, with IAC IAC
// as one 255, and the commands (each IAC with its verb and option) apart.
struct TelnetStream {
  std::string data;
  std::string commands;
};
TelnetStream telnetDecoded(std::string_view wire);

// What has come off the wire once its data holds at least count bytes, the
// caller's end has closed, or limit has passed. The bytes a door wrote just
// before it ended may still be on their way when it has ended.
std::string waitForData(const TcpCall& call, std::size_t count,
                        std::chrono::milliseconds limit = std::chrono::seconds(5));

}  // namespace callroll::testkit
