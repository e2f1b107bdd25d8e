#include "platform/linux/process/file_descriptor.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

#include "platform/linux/process/signals.h"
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

// A pipe opened without blocking, as a FIFO in a file's place is: what its
// writer does before and after the reader starts.
struct PipeWriterCase {
  const char* name;
  std::string before;  // in the pipe when the read begins
  int dribbled;        // bytes written one at a time, 40 ms apart, during the read
  bool closes;         // the writer closes after those
  int expectedError;
};

void PrintTo(const PipeWriterCase& row, std::ostream* out) { *out << row.name; }

class ReadAllFromAPipe : public ::testing::TestWithParam<PipeWriterCase> {};

TEST_P(ReadAllFromAPipe, EndsWithinItsTimeLimitKeepingWhatCame) {
  const PipeWriterCase& row = GetParam();
  constexpr std::chrono::milliseconds kLimit{400};
  int ends[2];
  ASSERT_EQ(pipe2(ends, O_CLOEXEC | O_NONBLOCK), 0);
  FileDescriptor reader(ends[0]);
  FileDescriptor writer(ends[1]);
  ASSERT_EQ(writeAll(writer.get(), row.before), 0);
  std::thread dribbler([&] {
    for (int i = 0; i < row.dribbled; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(40));
      if (writeAll(writer.get(), "d") != 0) return;
    }
    if (row.closes) (void)writer.close();
  });
  std::string got = "old";
  const auto start = std::chrono::steady_clock::now();
  const int error = readAll(reader.get(), 1 << 20, &got, kLimit);
  const auto took = std::chrono::steady_clock::now() - start;
  dribbler.join();
  EXPECT_EQ(error, row.expectedError);
  const std::string whole = row.before + std::string(static_cast<std::size_t>(row.dribbled), 'd');
  if (row.expectedError == 0) {
    EXPECT_EQ(got, whole);
  } else {
    // What came by the limit, and not more than the writer wrote.
    EXPECT_EQ(got.substr(0, row.before.size()), row.before);
    EXPECT_LE(got.size(), whole.size());
    EXPECT_GE(took, kLimit);
  }
  // However the writer behaves, the read ends close to its limit (load allowing).
  EXPECT_LT(took, kLimit + std::chrono::seconds(3));
}

INSTANTIATE_TEST_SUITE_P(
    Writers, ReadAllFromAPipe,
    ::testing::Values(PipeWriterCase{"Silent", "", 0, false, ETIMEDOUT},
                      PipeWriterCase{"SilentAfterALine", "LINE\r\n", 0, false, ETIMEDOUT},
                      PipeWriterCase{"OneByteAtATimeForLongerThanTheLimit", "", 15, false,
                                     ETIMEDOUT},
                      PipeWriterCase{"OneByteAtATimeThenClosed", "AB", 3, true, 0},
                      PipeWriterCase{"AllAtOnceThenClosed", "WHOLE\r\n", 0, true, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A read waiting for a silent writer gives way to the termination signal.
TEST(FileDescriptorTest, ReadWaitingForASilentWriterEndsOnTermination) {
  EXPECT_EQ(inChild([] {
              installSignalHandlers();
              int ends[2];
              if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return 1;
              const pthread_t readerThread = pthread_self();
              std::thread terminator([readerThread] {
                usleep(200000);
                // NOLINTNEXTLINE(bugprone-bad-signal-to-kill-thread): the signal under test
                pthread_kill(readerThread, SIGTERM);
              });
              std::string got;
              const auto start = std::chrono::steady_clock::now();
              const int error = readAll(ends[0], 1024, &got, std::chrono::seconds(60));
              terminator.join();
              const bool prompt =
                  std::chrono::steady_clock::now() - start < std::chrono::seconds(30);
              return error == EINTR && prompt ? 0 : 2;
            }),
            0);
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
