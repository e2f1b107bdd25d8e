#include "platform/linux/linux_board_directory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/temp_dir.h"

namespace callroll {
namespace {

namespace fs = std::filesystem;
using testkit::ScopedTempDir;

// Root makes files in any directory; the read-only directory rows need a user.
bool runsAsRoot() { return geteuid() == 0; }

TEST(LinuxBoardDirectory, WriteAccessOfEachKindOfPath) {
  const ScopedTempDir dir;
  dir.write("CALLERS.ANS", "list");
  dir.write("LOCKED.ANS", "list");
  fs::permissions(dir.file("LOCKED.ANS"), fs::perms::owner_read | fs::perms::group_read);
  dir.write("plain", "not a directory");
  fs::create_directory(dir.file("bulletins"));
  fs::create_directory(dir.file("shut"));
  fs::permissions(dir.file("shut"), fs::perms::owner_read | fs::perms::owner_exec);
  fs::create_directory(dir.file("elsewhere"));
  fs::create_symlink(dir.file("elsewhere/CALLERS.ANS"), dir.file("LINKED.ANS"));
  dir.write("elsewhere/CALLERS.ANS", "list");
  // Links to files not made yet: a run makes them beside where the link
  // points, so that directory is the one that counts.
  fs::create_symlink("elsewhere/NEW.ANS", dir.file("AHEAD.ANS"));
  fs::create_symlink(dir.file("gone/NEW.ANS"), dir.file("ASTRAY.ANS"));

  struct Row {
    std::string path;
    WriteAccess access;
    bool needsUser;
  } const rows[] = {
      {dir.file("CALLERS.ANS"), WriteAccess::Possible, false},
      {dir.file("NEW.ANS"), WriteAccess::Possible, false},
      {dir.file("bulletins/NEW.ANS"), WriteAccess::Possible, false},
      {dir.file("LINKED.ANS"), WriteAccess::Possible, false},
      {dir.file("AHEAD.ANS"), WriteAccess::Possible, false},
      {dir.file("ASTRAY.ANS"), WriteAccess::DirectoryMissing, false},
      {dir.file("LOCKED.ANS"), WriteAccess::FileReadOnly, false},
      {dir.file("missing/NEW.ANS"), WriteAccess::DirectoryMissing, false},
      {dir.file("plain/NEW.ANS"), WriteAccess::NotADirectory, false},
      {dir.file("bulletins"), WriteAccess::FileIsADirectory, false},
      {dir.file("shut/NEW.ANS"), WriteAccess::DirectoryNotWritable, true},
  };
  LinuxBoardDirectory board(dir.path());
  for (const Row& row : rows) {
    if (row.needsUser && runsAsRoot()) continue;
    EXPECT_EQ(row.access, board.replaceAccess(row.path)) << row.path;
  }
  fs::permissions(dir.file("shut"), fs::perms::owner_all);
}

// A log that is there needs only its own permission; a new one, its directory's.
TEST(LinuxBoardDirectory, AppendAccess) {
  const ScopedTempDir dir;
  fs::create_directory(dir.file("shut"));
  dir.write("shut/CALLROLL.Err", "");
  dir.write("LOCKED.Err", "");
  fs::permissions(dir.file("LOCKED.Err"), fs::perms::owner_read);
  fs::permissions(dir.file("shut"), fs::perms::owner_read | fs::perms::owner_exec);
  LinuxBoardDirectory board(dir.path());
  EXPECT_EQ(WriteAccess::Possible, board.appendAccess(dir.file("shut/CALLROLL.Err")));
  EXPECT_EQ(WriteAccess::Possible, board.appendAccess(dir.file("NEW.Err")));
  EXPECT_EQ(WriteAccess::FileReadOnly, board.appendAccess(dir.file("LOCKED.Err")));
  EXPECT_EQ(WriteAccess::DirectoryMissing, board.appendAccess(dir.file("gone/NEW.Err")));
  if (!runsAsRoot()) {
    EXPECT_EQ(WriteAccess::DirectoryNotWritable, board.appendAccess(dir.file("shut/NEW.Err")));
  }
  fs::permissions(dir.file("shut"), fs::perms::owner_all);
}

TEST(LinuxBoardDirectory, PortLinks) {
  const ScopedTempDir dir;
  fs::create_symlink("/dev/null", dir.file("COM1"));
  fs::create_symlink(dir.file("gone"), dir.file("COM2"));
  dir.write("COM3", "");
  LinuxBoardDirectory board(dir.path());
  EXPECT_EQ(PortLink::Present, board.portLink(1));
  EXPECT_EQ(PortLink::Dangling, board.portLink(2));
  EXPECT_EQ(PortLink::Present, board.portLink(3));
  EXPECT_EQ(PortLink::Absent, board.portLink(4));
}

// Looking changes nothing: the directory holds what it held.
TEST(LinuxBoardDirectory, LookingLeavesTheDirectoryAlone) {
  const ScopedTempDir dir;
  dir.write("CALLERS.ANS", "list");
  LinuxBoardDirectory board(dir.path());
  board.replaceAccess(dir.file("CALLERS.ANS"));
  board.replaceAccess(dir.file("NEW.ANS"));
  board.portLink(1);
  EXPECT_EQ(std::vector<std::string>{"CALLERS.ANS"}, dir.names());
}

}  // namespace
}  // namespace callroll
