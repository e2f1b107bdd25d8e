// The stall limit of a send, on a real pipe whose reader is played through
// the channel's clock, so that minutes of a slow or stopped far end pass in
// a fraction of a second, the same on a loaded machine.

#include "platform/linux/line/line_channel.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <string>

namespace callroll {
namespace {

using namespace std::chrono_literals;
using Time = std::chrono::steady_clock::time_point;

ssize_t writePipe(int fd, const char* bytes, std::size_t size) { return ::write(fd, bytes, size); }
ssize_t readPipe(int fd, char* bytes, std::size_t size) { return ::read(fd, bytes, size); }

// The far end of a pipe of 16 KB, and the clock the channel reads. Time
// passes only while the sender is stuck: each look at the clock that finds
// the pipe full moves it on by step. The reader empties the pipe whenever
// readEvery has passed since it last did (never when readEvery is 0).
class FarEnd {
 public:
  FarEnd(std::chrono::milliseconds step, std::chrono::milliseconds readEvery)
      : step_(step), readEvery_(readEvery) {
    signal(SIGPIPE, SIG_IGN);
    EXPECT_EQ(0, pipe2(fds_, O_CLOEXEC));
    EXPECT_GE(fcntl(fds_[1], F_SETPIPE_SZ, 16 * 1024), 16 * 1024);
    EXPECT_EQ(0, fcntl(fds_[0], F_SETFL, O_NONBLOCK));
  }
  ~FarEnd() {
    for (const int fd : fds_) {
      if (fd >= 0) ::close(fd);
    }
  }
  FarEnd(const FarEnd&) = delete;
  FarEnd& operator=(const FarEnd&) = delete;

  int writeFd() const { return fds_[1]; }

  Time look() {
    const int waiting = queued();
    if (waiting != lastQueued_) {
      lastQueued_ = waiting;
      lastTaken_ = now_;
    }
    pollfd room{fds_[1], POLLOUT, 0};
    if (poll(&room, 1, 0) == 0) now_ += step_;
    if (readEvery_ > 0ms && now_ - lastRead_ >= readEvery_) {
      readAll();
      lastRead_ = now_;
    }
    // Stuck beyond all reason, the far end goes, which ends any send: a send
    // that never gives up fails the test instead of holding it.
    if (now_ - lastTaken_ > 10min && fds_[0] >= 0) {
      ::close(fds_[0]);
      fds_[0] = -1;
    }
    return now_;
  }

  void readAll() {
    char buffer[4096];
    for (ssize_t count; fds_[0] >= 0 && (count = ::read(fds_[0], buffer, sizeof buffer)) > 0;) {
      received_.append(buffer, static_cast<std::size_t>(count));
    }
    lastQueued_ = queued();
  }

  const std::string& received() const { return received_; }
  Time now() const { return now_; }
  // When the pipe last took a byte.
  Time lastTaken() const { return lastTaken_; }

 private:
  int queued() const {
    int count = 0;
    if (fds_[0] >= 0) ioctl(fds_[0], FIONREAD, &count);
    return count;
  }

  int fds_[2] = {-1, -1};
  std::chrono::milliseconds step_;
  std::chrono::milliseconds readEvery_;
  Time now_{};
  Time lastTaken_{};
  Time lastRead_{};
  int lastQueued_ = 0;
  std::string received_;
};

std::string bulk(std::size_t size) {
  std::string bytes;
  for (std::size_t i = 0; i < size; ++i) bytes += static_cast<char>('a' + i % 26);
  return bytes;
}

struct SendCase {
  const char* name;
  bool watched;  // carrier mode 2: a byte at a time, the carrier watched
};
void PrintTo(const SendCase& row, std::ostream* out) { *out << row.name; }

class SendStall : public ::testing::TestWithParam<SendCase> {
 protected:
  void send(LineChannel& channel, std::string_view bytes) {
    if (GetParam().watched) {
      channel.send(bytes, [] { return false; });
    } else {
      channel.send(bytes);
    }
  }
};

TEST_P(SendStall, AFarEndThatTakesNothingForTheLimitIsAHangUp) {
  FarEnd far(20s, 0ms);
  LineChannel channel(writePipe, readPipe, 60s, {}, [&] { return far.look(); });
  channel.attach(-1, far.writeFd(), false);
  send(channel, bulk(64 * 1024));
  EXPECT_TRUE(channel.hungUp());
  const auto stuck = far.now() - far.lastTaken();
  EXPECT_GE(stuck, 60s);
  EXPECT_LT(stuck, 60s + 2 * 20s);

  // A later send gives up at once, as on any line that has gone.
  const Time before = far.now();
  send(channel, "sign-off");
  EXPECT_EQ(before, far.now());
}

TEST_P(SendStall, AFarEndThatTakesSomethingWithinEachLimitIsNeverAHangUp) {
  // Stuck for 50 s before each read, 60 s allowed: the whole send takes far
  // longer than the limit, and goes through.
  FarEnd far(25s, 50s);
  LineChannel channel(writePipe, readPipe, 60s, {}, [&] { return far.look(); });
  channel.attach(-1, far.writeFd(), false);
  const std::string bytes = bulk(80 * 1024);
  send(channel, bytes);
  EXPECT_FALSE(channel.hungUp());
  EXPECT_GT(far.now() - Time{}, 3 * 60s);
  far.readAll();
  EXPECT_EQ(bytes.size(), far.received().size());
  EXPECT_TRUE(bytes == far.received());
}

INSTANTIATE_TEST_SUITE_P(CarrierModes, SendStall,
                         ::testing::Values(SendCase{"Unwatched", false}, SendCase{"Watched", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace callroll
