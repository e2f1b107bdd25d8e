// The shared traffic of a caller's line. poll before every read and write,
// so that a descriptor the board shares is used with its own file status
// flags (a blocking standard output too) and never changed; the waits for
// room sleep in sleepUntilReady, so that an ending signal ends them at once.
// The stall limit is kept on the monotonic clock: a wall-clock step cannot
// end a call, nor hold one.
//
// Left out: any send timeout of the kernel's (SO_SNDTIMEO, which a socket
// the board shares would keep, and which a terminal does not have).

#include "platform/linux/line/line_channel.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "platform/linux/process/linux_waiter.h"
#include "platform/linux/process/signals.h"

namespace callroll {
namespace {

// Bytes per read of a purge.
constexpr std::size_t kReceiveChunk = 512;
constexpr int kPurgeChunks = 256;
// A wait for room to send wakes this often to look at the signal flags, the
// carrier of a watched send and the stall limit.
constexpr std::chrono::milliseconds kSendRound{100};

constexpr short kHangUpEvents = POLLHUP | POLLERR | POLLNVAL | POLLRDHUP;

bool retryable(int error) { return error == EAGAIN || error == EWOULDBLOCK || error == EINTR; }

}  // namespace

LineChannel::LineChannel(Writer write, Reader read, std::chrono::milliseconds stallLimit,
                         LineSendChunks chunks, Clock clock)
    : write_(write),
      read_(read),
      stallLimit_(stallLimit),
      chunks_(chunks),
      clock_(std::move(clock)) {}

void LineChannel::attach(int readFd, int writeFd, bool hangUpEnds) {
  readFd_ = readFd;
  writeFd_ = writeFd;
  hangUpEnds_ = hangUpEnds;
  hungUp_ = false;
}

void LineChannel::detach() { readFd_ = writeFd_ = -1; }

bool LineChannel::signalEnds() const {
  return terminationRequested() || (hangUpEnds_ && hangUpReceived());
}

bool LineChannel::farEndHungUp() {
  pollfd ends[2] = {{readFd_, POLLIN | POLLRDHUP, 0}, {writeFd_, POLLRDHUP, 0}};
  const nfds_t count = writeFd_ == readFd_ ? 1 : 2;
  if (poll(ends, count, 0) > 0 &&
      ((ends[0].revents | (count == 2 ? ends[1].revents : 0)) & kHangUpEvents) != 0) {
    hungUp_ = true;
  }
  return hungUp_;
}

void LineChannel::send(std::string_view bytes, const CarrierWatch& watch) noexcept {
  if (hungUp_) return;
  const std::size_t chunkSize = watch ? chunks_.watched : chunks_.unwatched;
  lastProgress_ = clock_();
  while (!bytes.empty() && !hungUp_) {
    if (watch && watch()) return;
    if (!waitUntilWritable(watch)) return;
    const ssize_t count = write_(writeFd_, bytes.data(), std::min(bytes.size(), chunkSize));
    if (count > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(count));
      lastProgress_ = clock_();
    } else if (count == 0 || !retryable(errno)) {
      hungUp_ = true;  // EIO, EPIPE, ECONNRESET: the far end has gone
    }
  }
}

// Waits for room to send, in rounds, so that the signal flags are seen even
// when a signal came before the poll began. False when the line has gone,
// the wait passed the stall limit (the line is then hung up), or the wait
// should end: an ending signal, or a watched carrier gone.
bool LineChannel::waitUntilWritable(const CarrierWatch& watch) {
  while (true) {
    const auto waited = clock_() - lastProgress_;
    if (waited >= stallLimit_) {
      hungUp_ = true;
      return false;
    }
    const auto round =
        std::min(kSendRound, std::chrono::ceil<std::chrono::milliseconds>(stallLimit_ - waited));
    pollfd ready{writeFd_, POLLOUT, 0};
    const Wake wake = sleepUntilReady(&ready, 1, round, hangUpEnds_);
    if (ready.revents & (POLLERR | POLLHUP | POLLNVAL)) {
      hungUp_ = true;
      return false;
    }
    if (ready.revents & POLLOUT) return true;
    if (wake == Wake::Ending || (hangUpEnds_ && wake == Wake::HangUp)) return false;
    if (watch && watch()) return false;
  }
}

bool LineChannel::inputReady() {
  if (hungUp_) return false;
  pollfd ready{readFd_, POLLIN, 0};
  if (poll(&ready, 1, 0) <= 0) return false;
  if ((ready.revents & POLLIN) == 0) {
    if (ready.revents & kHangUpEvents) hungUp_ = true;
    return false;
  }
  return true;
}

std::size_t LineChannel::receive(char* buffer, std::size_t size) {
  const ssize_t count = read_(readFd_, buffer, size);
  if (count > 0) return static_cast<std::size_t>(count);
  if (count == 0 || !retryable(errno)) hungUp_ = true;  // end of input, EIO, ECONNRESET
  return 0;
}

void LineChannel::purge(const std::function<void(std::string_view)>& take) {
  char buffer[kReceiveChunk];
  for (int chunk = 0; chunk < kPurgeChunks && inputReady(); ++chunk) {
    const std::size_t count = receive(buffer, sizeof buffer);
    if (count == 0) return;
    if (take) take(std::string_view(buffer, count));
  }
}

}  // namespace callroll
