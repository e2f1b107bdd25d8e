// The caller's line on an inherited socket. recv and send with MSG_DONTWAIT
// (and MSG_NOSIGNAL), poll for readiness: the descriptor's file status
// flags, which the board's own descriptor shares, are never changed, so the
// board finds the connection as it left it. fstat tells whether the socket
// is also standard input or output.
//
// Carrier holds until the peer is seen to go: POLLHUP, POLLRDHUP or POLLERR
// from poll, end of input or ECONNRESET from recv, EPIPE or ECONNRESET from
// send. The sends, the purge and the hang-up events are the line channel's
// (line_channel.h), the same on every line, with these send and recv for
// its system calls; so is the limit on a send the peer takes nothing of,
// after which the carrier reads as lost.
//
// The door's descriptor is closed when the line goes, and nothing more is
// done to the connection: no shutdown, which would end it for the board
// too. close() only stops using it, so that the line can be opened again.
//
// Left out: telnet negotiation of the door's own, and any socket option
// (TCP_NODELAY, SO_LINGER, keep-alives), since the board owns the session.

#include "platform/linux/line/linux_socket_line.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

#include "platform/linux/process/signals.h"

namespace callroll {
namespace {

// Keys taken from the socket at a time.
constexpr std::size_t kReceiveChunk = 512;
// Bytes escaped at a time for a send; each may double.
constexpr std::size_t kEscapeChunk = 256;

// Never blocking, whatever the flags the board's descriptor shares, and
// never SIGPIPE: a gone caller is EPIPE.
ssize_t sendOnSocket(int fd, const char* bytes, std::size_t size) {
  return ::send(fd, bytes, size, MSG_DONTWAIT | MSG_NOSIGNAL);
}
ssize_t receiveOnSocket(int fd, char* bytes, std::size_t size) {
  return ::recv(fd, bytes, size, MSG_DONTWAIT);
}

bool sameFile(int fd, const struct stat& file) {
  struct stat other {};
  return fstat(fd, &other) == 0 && other.st_dev == file.st_dev && other.st_ino == file.st_ino;
}

}  // namespace

LinuxSocketLine::LinuxSocketLine(int descriptor, std::function<void()> onStandardLine,
                                 std::chrono::milliseconds sendStallLimit)
    : fd_(descriptor),
      owned_(descriptor > STDERR_FILENO ? descriptor : -1),
      onStandardLine_(std::move(onStandardLine)),
      channel_(sendOnSocket, receiveOnSocket, sendStallLimit) {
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
  installSignalHandlers();  // the caller's sends may stall
  close();
  if (settings.driverSelection == 1 && !fossilAcceptsSpeed(settings.speed)) {
    settings.interruptWord = 0;
    return;
  }
  sevenBit_ = settings.dataBits == 7;
  open_ = selected_ && fd_ >= 0;
  if (open_) channel_.attach(fd_, fd_, standardLine_);
}

void LinuxSocketLine::setCarrierMode(int mode) { carrierMode_ = mode; }

// What comes is decoded, so that the telnet layer stays in step and its
// requests are answered.
void LinuxSocketLine::take(std::string_view received) {
  std::string replies;
  decoder_.decode(received, keys_, replies);
  if (!replies.empty()) sendRaw(replies);
}

void LinuxSocketLine::purgeInput() {
  keys_.clear();
  keysRead_ = 0;
  if (!open_) return;
  // Only the keys are dropped.
  channel_.purge([this](std::string_view received) {
    take(received);
    keys_.clear();
  });
}

bool LinuxSocketLine::inputWaiting() {
  if (carrierMode_ == 2 && carrierLost()) return false;
  if (keysRead_ < keys_.size()) return true;
  keys_.clear();
  keysRead_ = 0;
  if (!open_ || !channel_.inputReady()) return false;
  char buffer[kReceiveChunk];
  take(std::string_view(buffer, channel_.receive(buffer, sizeof buffer)));
  return !keys_.empty();
}

std::uint8_t LinuxSocketLine::readChar() {
  if (keysRead_ >= keys_.size() && !inputWaiting()) return 0;
  const auto key = static_cast<std::uint8_t>(keys_[keysRead_++]);
  return sevenBit_ ? key & 0x7F : key;
}

bool LinuxSocketLine::carrierLost() {
  if (channel_.signalEnds()) return true;
  if (!open_ || channel_.hungUp()) return true;
  return channel_.farEndHungUp();
}

void LinuxSocketLine::sendText(std::string_view bytes) noexcept {
  if (!open_) return;
  char escaped[2 * kEscapeChunk];
  while (!bytes.empty() && !channel_.hungUp()) {
    const std::size_t piece = std::min(bytes.size(), kEscapeChunk);
    sendRaw({escaped, telnetEscape(bytes.substr(0, piece), escaped)});
    bytes.remove_prefix(piece);
  }
}

void LinuxSocketLine::sendRaw(std::string_view bytes) noexcept {
  if (carrierMode_ == 2) {
    channel_.send(bytes, [this] { return carrierLost(); });
  } else {
    channel_.send(bytes);
  }
}

// The descriptor stays the line's until it goes, so that the line can be
// opened again.
void LinuxSocketLine::close() noexcept {
  if (!open_) return;
  open_ = false;
  keys_.clear();
  keysRead_ = 0;
  channel_.detach();
}

int LinuxSocketLine::pollFd() const { return open_ && !channel_.hungUp() ? fd_ : -1; }

}  // namespace callroll
