#include "platform/linux/file_descriptor.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <thread>

#include "platform/linux/signals.h"
#include "support/in_child.h"
#include "support/temp_dir.h"

namespace callroll {
namespace {

using callroll::testkit::inChild;

bool isOpen(int fd) { return fcntl(fd, F_GETFD) != -1; }

TEST(FileDescriptorTest, ClosesWhatItHoldsOnceWhetherMovedOrReleased) {
  int ends[2];
  ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
  {
    FileDescriptor first(ends[0]);
    FileDescriptor second(std::move(first));
    EXPECT_FALSE(first.valid());  // NOLINT(bugprone-use-after-move): what a move leaves
    EXPECT_EQ(second.get(), ends[0]);
    FileDescriptor third;
    third = std::move(second);
    EXPECT_TRUE(isOpen(ends[0]));
  }
  EXPECT_FALSE(isOpen(ends[0]));

  FileDescriptor kept(ends[1]);
  EXPECT_EQ(kept.release(), ends[1]);
  EXPECT_EQ(kept.close(), 0);
  EXPECT_TRUE(isOpen(ends[1]));
  ::close(ends[1]);
}

TEST(FileDescriptorTest, OpenFailureLeavesItEmptyWithErrno) {
  testkit::ScopedTempDir directory;
  const FileDescriptor missing = openDescriptor(directory.path() + "/missing", O_RDONLY);
  EXPECT_FALSE(missing.valid());
  EXPECT_EQ(errno, ENOENT);
}

TEST(FileDescriptorTest, WriteAllGoesOnPastAFullPipeAndReadAllTakesEverything) {
  int ends[2];
  ASSERT_EQ(pipe2(ends, O_CLOEXEC | O_NONBLOCK), 0);
  FileDescriptor reader(ends[0]);
  FileDescriptor writer(ends[1]);
  // Far more than a pipe holds, so the writer stalls with EAGAIN.
  const std::string bytes(1 << 20, 'x');
  std::string got;
  int stalls = 0;
  const int error = writeAll(writer.get(), bytes, [&](int stall) {
    if (stall != EAGAIN) return true;  // a short write: go on
    ++stalls;
    char buffer[65536];
    const ssize_t n = ::read(reader.get(), buffer, sizeof buffer);
    if (n > 0) got.append(buffer, static_cast<std::size_t>(n));
    return true;
  });
  EXPECT_EQ(error, 0);
  EXPECT_GT(stalls, 0);
  ASSERT_EQ(writer.close(), 0);
  const int flags = fcntl(reader.get(), F_GETFL);
  ASSERT_EQ(fcntl(reader.get(), F_SETFL, flags & ~O_NONBLOCK), 0);
  std::string rest;
  EXPECT_EQ(readAll(reader.get(), bytes.size(), &rest), 0);
  EXPECT_EQ(got + rest, bytes);
}

TEST(FileDescriptorTest, WriteAllGivesUpWhenTheStallSaysSo) {
  int ends[2];
  ASSERT_EQ(pipe2(ends, O_CLOEXEC | O_NONBLOCK), 0);
  FileDescriptor reader(ends[0]);
  FileDescriptor writer(ends[1]);
  EXPECT_EQ(writeAll(writer.get(), std::string(1 << 20, 'x')), EAGAIN);
}

TEST(FileDescriptorTest, ReadAllStopsAtItsLimit) {
  const FileDescriptor zeros = openDescriptor("/dev/zero", O_RDONLY);
  ASSERT_TRUE(zeros.valid());
  std::string got = "old";
  EXPECT_EQ(readAll(zeros.get(), 100000, &got), 0);
  EXPECT_EQ(got, std::string(100000, '\0'));
}

// A write nobody takes (a FIFO's reader asleep) stops at the termination signal.
TEST(FileDescriptorTest, BlockedWriteEndsOnTermination) {
  EXPECT_EQ(inChild([] {
              installSignalHandlers();
              signal(SIGPIPE, SIG_IGN);
              int ends[2];
              if (pipe2(ends, O_CLOEXEC) != 0) return 1;
              // To this thread, the one blocked in write.
              const pthread_t writer = pthread_self();
              std::thread terminator([writer] {
                usleep(200000);
                // NOLINTNEXTLINE(bugprone-bad-signal-to-kill-thread): the signal under test
                pthread_kill(writer, SIGTERM);
              });
              const int error = writeAll(ends[1], std::string(1 << 20, 'x'));
              terminator.join();
              return error == EINTR ? 0 : 2;
            }),
            0);
}

}  // namespace
}  // namespace callroll
