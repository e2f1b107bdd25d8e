#pragma once

// The traffic on the descriptors of a caller's line, the same for every kind
// of line (a serial device or pseudo-terminal, the board's standard input and
// output, a socket): sends in chunks, each after a wait for room in rounds
// that see the ending signals; the limit on a send that makes no progress;
// the purge of what waits; and the poll events that mean the far end has
// gone. What differs between the lines stays with them: the system calls
// that move the bytes (write and read, or send and recv with their flags),
// where the carrier comes from, and what is done with the bytes received.

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <string_view>

namespace callroll {

// A send that makes no progress at all for this long counts as a lost
// carrier, so that a caller whose line accepts nothing (held by flow
// control, or a peer that stopped reading) cannot hold the node. Any byte
// taken restarts it, so a slow line never reaches it.
inline constexpr std::chrono::milliseconds kSendStallLimit = std::chrono::seconds(60);

// The most bytes one write is handed: unwatched, and in a watched send,
// which looks at the carrier before each write. A write follows a poll for
// POLLOUT, and terminals, pipes and sockets report POLLOUT only with room
// for far more than 256 bytes, so even a blocking standard output never
// blocks in write; a line whose writer cannot block may take more.
struct LineSendChunks {
  std::size_t unwatched = 256;
  std::size_t watched = 1;
};

class LineChannel {
 public:
  // The line's own system calls that hand bytes to the kernel and take
  // them; they answer as write(2) and read(2) do, and never block once poll
  // has reported the descriptor ready.
  using Writer = ssize_t (*)(int fd, const char* bytes, std::size_t size);
  using Reader = ssize_t (*)(int fd, char* bytes, std::size_t size);
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  // Asked before each write of a watched send and at each round of its wait:
  // true once the carrier is gone.
  using CarrierWatch = std::function<bool()>;

  LineChannel(Writer write, Reader read, std::chrono::milliseconds stallLimit,
              LineSendChunks chunks = {}, Clock clock = std::chrono::steady_clock::now);

  // Starts on a line whose input arrives on readFd and whose output goes to
  // writeFd (they may be one descriptor), not hung up. hangUpEnds: SIGHUP
  // ends the waits and counts as a lost carrier, as on the board's own
  // connection.
  void attach(int readFd, int writeFd, bool hangUpEnds);
  // Forgets the descriptors; nothing is closed.
  void detach();

  bool hungUp() const { return hungUp_; }
  void setHungUp() { hungUp_ = true; }
  // The process is told to end, or SIGHUP came where it ends the waits.
  bool signalEnds() const;
  // True once the far end is seen to have gone, on either descriptor.
  bool farEndHungUp();

  // Sends all of bytes, unless the line hangs up, an ending signal comes, or
  // a wait for room passes the stall limit with nothing taken, which marks
  // the line hung up. Unwatched, chunks of the unwatched size whatever the
  // carrier; watched (carrier mode 2), chunks of the watched size, each after
  // a look at the carrier: by default a byte at a time, so that once the
  // carrier is gone at most one more byte goes.
  void send(std::string_view bytes, const CarrierWatch& watch = {}) noexcept;

  // True when input waits; a poll that finds the far end gone instead marks
  // the line hung up.
  bool inputReady();
  // Reads up to size bytes of what waits into buffer; the count, 0 when
  // nothing was read. End of input or a failure marks the line hung up.
  std::size_t receive(char* buffer, std::size_t size);
  // Reads what waits and hands it to take (which may be empty), until
  // nothing waits, the line hangs up, or 256 chunks have come, so that a far
  // end that never stops sending cannot hold it.
  void purge(const std::function<void(std::string_view)>& take);

 private:
  bool waitUntilWritable(const CarrierWatch& watch);

  Writer write_;
  Reader read_;
  std::chrono::milliseconds stallLimit_;
  LineSendChunks chunks_;
  Clock clock_;

  int readFd_ = -1;
  int writeFd_ = -1;
  bool hangUpEnds_ = false;
  bool hungUp_ = false;
  std::chrono::steady_clock::time_point lastProgress_{};
};

}  // namespace callroll
