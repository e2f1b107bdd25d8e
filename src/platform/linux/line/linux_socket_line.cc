// The caller's line on an inherited socket. recv and send with MSG_DONTWAIT
// (and MSG_NOSIGNAL), poll for readiness: the descriptor's file status
// flags, which the board's own descriptor shares, are never changed, so the
// board finds the connection as it left it. fstat tells whether the socket
// is also standard input or output.
//
// What the door sends waits in the line until it next looks at the caller
// (for a key, the carrier, a purge) or closes, and then goes in as few
// send calls as the socket takes: a page and its prompt in one, not a call
// per line or per byte. send never blocks here, so a watched send too hands
// the socket all that waits, after one look at the carrier.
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

namespace callroll {
namespace {

// Keys taken from the socket at a time.
constexpr std::size_t kReceiveChunk = 512;
// Output held before it is sent regardless, so that a long run of output
// without a look at the caller keeps its memory bounded.
constexpr std::size_t kHeldOutputLimit = 64 * 1024;
// Room for the limit and one more escaped piece, allocated once, so that a
// send never allocates.
constexpr std::size_t kHeldOutputRoom = 2 * kHeldOutputLimit;
// The most one send call is handed; the kernel takes what fits.
constexpr LineSendChunks kSocketChunks{kHeldOutputLimit, kHeldOutputLimit};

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
      channel_(sendOnSocket, receiveOnSocket, sendStallLimit, kSocketChunks),
      heldOutput_(std::make_unique<char[]>(kHeldOutputRoom)) {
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
  sendHeldOutput();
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
  sendHeldOutput();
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
  sendHeldOutput();
  if (channel_.signalEnds()) return true;
  if (!open_ || channel_.hungUp()) return true;
  return channel_.farEndHungUp();
}

void LinuxSocketLine::sendText(std::string_view bytes) noexcept {
  while (open_ && !bytes.empty() && !channel_.hungUp()) {
    // Each byte may double in the escaping.
    const std::size_t piece = std::min(bytes.size(), (kHeldOutputRoom - heldSize_) / 2);
    if (piece == 0) {
      sendHeldOutput();
      continue;
    }
    heldSize_ += telnetEscape(bytes.substr(0, piece), heldOutput_.get() + heldSize_);
    bytes.remove_prefix(piece);
  }
  if (heldSize_ >= kHeldOutputLimit) sendHeldOutput();
}

// Emptied before the send, since the carrier watch of a watched send looks
// here again.
void LinuxSocketLine::sendHeldOutput() noexcept {
  const std::size_t held = std::exchange(heldSize_, 0);
  if (held > 0 && open_) sendRaw({heldOutput_.get(), held});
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
  sendHeldOutput();
  open_ = false;
  keys_.clear();
  keysRead_ = 0;
  channel_.detach();
}

int LinuxSocketLine::pollFd() const { return open_ && !channel_.hungUp() ? fd_ : -1; }

}  // namespace callroll
