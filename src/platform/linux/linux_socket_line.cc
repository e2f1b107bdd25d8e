// The caller's line on an inherited socket. recv and send with MSG_DONTWAIT
// (and MSG_NOSIGNAL), poll for readiness: the descriptor's file status
// flags, which the board's own descriptor shares, are never changed, so the
// board finds the connection as it left it. fstat tells whether the socket
// is also standard input or output.
//
// Carrier holds until the peer is seen to go: POLLHUP, POLLRDHUP or POLLERR
// from poll, end of input or ECONNRESET from recv, EPIPE or ECONNRESET from
// send. close() closes the door's descriptor and nothing more: no shutdown,
// which would end the connection for the board too.
//
// Left out: telnet negotiation of the door's own, and any socket option
// (TCP_NODELAY, SO_LINGER, keep-alives), since the board owns the session.

#include "platform/linux/linux_socket_line.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "platform/linux/linux_waiter.h"
#include "platform/linux/signals.h"

namespace callroll {
namespace {

// Bytes taken from the socket at a time.
constexpr std::size_t kReceiveChunk = 512;
// Bytes per send in carrier mode 0.
constexpr std::size_t kSendChunk = 256;
// A wait for room to send wakes this often to look at the signal flags.
constexpr std::chrono::milliseconds kSendRound{100};
// A purge reads at most this many chunks, so that a far end that never
// stops sending cannot hold it.
constexpr int kPurgeChunks = 256;

constexpr short kHangUpEvents = POLLHUP | POLLERR | POLLNVAL | POLLRDHUP;

bool sameFile(int fd, const struct stat& file) {
  struct stat other {};
  return fstat(fd, &other) == 0 && other.st_dev == file.st_dev && other.st_ino == file.st_ino;
}

}  // namespace

LinuxSocketLine::LinuxSocketLine(int descriptor, std::function<void()> onStandardLine)
    : fd_(descriptor),
      owned_(descriptor > STDERR_FILENO ? descriptor : -1),
      onStandardLine_(std::move(onStandardLine)) {
  struct stat socket {};
  standardLine_ = fd_ >= 0 && fstat(fd_, &socket) == 0 &&
                  (sameFile(STDIN_FILENO, socket) || sameFile(STDOUT_FILENO, socket));
}

LinuxSocketLine::~LinuxSocketLine() { close(); }

void LinuxSocketLine::select(int portNumber) {
  if (portNumber <= 0) return;
  selected_ = true;
  if (standardLine_ && onStandardLine_) onStandardLine_();
}

void LinuxSocketLine::open(PortSettings& settings) {
  close();
  hungUp_ = false;
  keys_.clear();
  keysRead_ = 0;
  if (settings.driverSelection == 1 && !fossilAcceptsSpeed(settings.speed)) {
    settings.interruptWord = 0;
    return;
  }
  sevenBit_ = settings.dataBits == 7;
  open_ = selected_ && fd_ >= 0;
}

void LinuxSocketLine::setCarrierMode(int mode) { carrierMode_ = mode; }

void LinuxSocketLine::receive(std::size_t limit) {
  char buffer[kReceiveChunk];
  const ssize_t count = recv(fd_, buffer, std::min(limit, sizeof buffer), MSG_DONTWAIT);
  if (count > 0) {
    std::string replies;
    decoder_.decode(std::string_view(buffer, static_cast<std::size_t>(count)), keys_, replies);
    if (!replies.empty()) sendRaw(replies);
  } else if (count == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
    hungUp_ = true;  // end of input, ECONNRESET: the caller has gone
  }
}

void LinuxSocketLine::purgeInput() {
  keys_.clear();
  keysRead_ = 0;
  if (!open_ || hungUp_) return;
  // What waits is still decoded, so that the telnet layer stays in step and
  // its requests are answered; only the keys are dropped.
  for (int chunk = 0; chunk < kPurgeChunks && !hungUp_; ++chunk) {
    pollfd ready{fd_, POLLIN, 0};
    if (poll(&ready, 1, 0) <= 0 || (ready.revents & POLLIN) == 0) break;
    receive(kReceiveChunk);
    keys_.clear();
  }
}

bool LinuxSocketLine::inputWaiting() {
  if (carrierMode_ == 2 && carrierLost()) return false;
  if (keysRead_ < keys_.size()) return true;
  keys_.clear();
  keysRead_ = 0;
  if (!open_ || hungUp_) return false;
  pollfd ready{fd_, POLLIN, 0};
  if (poll(&ready, 1, 0) <= 0) return false;
  if ((ready.revents & POLLIN) == 0) {
    if (ready.revents & kHangUpEvents) hungUp_ = true;
    return false;
  }
  receive(kReceiveChunk);
  return !keys_.empty();
}

std::uint8_t LinuxSocketLine::readChar() {
  if (keysRead_ >= keys_.size() && !inputWaiting()) return 0;
  const auto key = static_cast<std::uint8_t>(keys_[keysRead_++]);
  return sevenBit_ ? key & 0x7F : key;
}

bool LinuxSocketLine::signalEndsWaits() const {
  return terminationRequested() || (standardLine_ && hangUpReceived());
}

bool LinuxSocketLine::carrierLost() {
  if (signalEndsWaits()) return true;
  if (!open_ || hungUp_) return true;
  pollfd end{fd_, POLLRDHUP, 0};
  if (poll(&end, 1, 0) > 0 && (end.revents & kHangUpEvents) != 0) hungUp_ = true;
  return hungUp_;
}

void LinuxSocketLine::sendText(std::string_view bytes) noexcept {
  if (!open_) return;
  char escaped[2 * kSendChunk];
  while (!bytes.empty() && !hungUp_) {
    const std::size_t piece = std::min(bytes.size(), kSendChunk);
    sendRaw({escaped, telnetEscape(bytes.substr(0, piece), escaped)});
    bytes.remove_prefix(piece);
  }
}

void LinuxSocketLine::sendRaw(std::string_view bytes) noexcept {
  while (!bytes.empty() && !hungUp_) {
    if (carrierMode_ == 2 && carrierLost()) return;
    if (!waitUntilWritable()) return;
    const std::size_t chunk = carrierMode_ == 2 ? 1 : std::min(bytes.size(), kSendChunk);
    const ssize_t count = send(fd_, bytes.data(), chunk, MSG_DONTWAIT | MSG_NOSIGNAL);
    if (count > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(count));
    } else if (count == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
      hungUp_ = true;  // EPIPE, ECONNRESET: the caller has gone
    }
  }
}

// Waits for room to send, in rounds, so that the signal flags are seen even
// when a signal came before the poll began. False when the connection has
// gone or the wait should end.
bool LinuxSocketLine::waitUntilWritable() noexcept {
  while (true) {
    pollfd ready{fd_, POLLOUT, 0};
    sleepUntilReady(&ready, 1, kSendRound, standardLine_);
    if (ready.revents & (POLLERR | POLLHUP | POLLNVAL)) {
      hungUp_ = true;
      return false;
    }
    if (ready.revents & POLLOUT) return true;
    if (signalEndsWaits()) return false;
    if (carrierMode_ == 2 && carrierLost()) return false;
  }
}

void LinuxSocketLine::close() noexcept {
  if (!open_) return;
  open_ = false;
  keys_.clear();
  keysRead_ = 0;
  (void)owned_.close();
  fd_ = -1;
}

int LinuxSocketLine::pollFd() const { return open_ && !hungUp_ ? fd_ : -1; }

}  // namespace callroll
