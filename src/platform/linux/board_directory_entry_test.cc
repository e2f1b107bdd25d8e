// What the door tells before it has a board directory: the line naming a
// --dir it cannot enter, and that line in the system log.

#include "platform/linux/board_directory_entry.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "platform/linux/process/file_descriptor.h"
#include "platform/linux/system_log.h"
#include "support/temp_dir.h"

namespace callroll {
namespace {

using testkit::ScopedTempDir;

// The current directory, put back at the end of the test.
class BoardDirectoryEntry : public ::testing::Test {
 protected:
  void TearDown() override { std::filesystem::current_path(start_); }

 private:
  std::filesystem::path start_ = std::filesystem::current_path();
};

TEST_F(BoardDirectoryEntry, EachDirectoryThatCannotBeEnteredIsNamedWithWhy) {
  const ScopedTempDir dir;
  dir.write("DOOR.SYS", "");
  std::filesystem::create_directory(dir.file("node1"));
  std::filesystem::create_symlink("loop", dir.file("loop"));
  EXPECT_EQ(
      "cannot enter the board directory " + dir.file("node9") + ": there is no such directory",
      enterDirectory(dir.file("node9")));
  EXPECT_EQ("cannot enter the board directory " + dir.file("DOOR.SYS") + ": it is not a directory",
            enterDirectory(dir.file("DOOR.SYS")));
  EXPECT_EQ(
      "cannot enter the board directory " + dir.file("loop") + ": its links lead round in a loop",
      enterDirectory(dir.file("loop")));
  EXPECT_EQ("", enterDirectory(dir.file("node1")));
  EXPECT_EQ(std::filesystem::canonical(dir.file("node1")), std::filesystem::current_path());
}

TEST_F(BoardDirectoryEntry, TheSystemLogGetsOneLineAsSyslogSendsIt) {
  const ScopedTempDir dir;
  const std::string path = dir.file("log");
  const FileDescriptor log(::socket(AF_UNIX, SOCK_DGRAM, 0));
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(0, ::bind(log.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address));
  ASSERT_TRUE(
      writeSystemLog("cannot enter the board directory node9: there is no such directory", path));
  char received[512];
  const ssize_t length = ::recv(log.get(), received, sizeof received, MSG_DONTWAIT);
  ASSERT_GT(length, 0);
  EXPECT_EQ("<11>callroll[" + std::to_string(::getpid()) +
                "]: cannot enter the board directory node9: there is no such directory",
            std::string(received, static_cast<std::size_t>(length)));
  // No log daemon: the line is lost, and the door goes on.
  EXPECT_FALSE(writeSystemLog("lost", dir.file("none")));
}

}  // namespace
}  // namespace callroll
