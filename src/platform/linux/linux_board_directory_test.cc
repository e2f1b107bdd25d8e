#include "platform/linux/linux_board_directory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/pty.h"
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

// The kernel's table as /proc/tty/drivers gives it, and a group file, so
// that the judgement does not hang on this machine's devices.
constexpr std::string_view kTtyDrivers =
    "/dev/tty             /dev/tty        5       0 system:/dev/tty\n"
    "serial_8250          /dev/ttyS       4      64 serial\n"
    "pty_slave            /dev/pts      136 0-1048575 pty:slave\n"
    "usb serial           /dev/ttyUSB   188 0-511 serial\n";
constexpr std::string_view kGroups = "root:x:0:\ndialout:x:20:sysop\ntty:x:5:\n";

TEST(LinuxBoardDirectory, TerminalDriversAndGroups) {
  const struct {
    unsigned major, minor;
    bool terminal;
  } devices[] = {{5, 0, true},   {5, 1, false}, {4, 64, true},    {4, 63, false},
                 {136, 7, true}, {1, 3, false}, {188, 511, true}, {188, 512, false}};
  for (const auto& device : devices) {
    EXPECT_EQ(device.terminal, terminalDriverListed(kTtyDrivers, device.major, device.minor))
        << device.major << "," << device.minor;
  }
  EXPECT_EQ("dialout", groupName(kGroups, 20));
  EXPECT_EQ("root", groupName(kGroups, 0));
  EXPECT_EQ("group 99", groupName(kGroups, 99));
}

// Each kind of COM<n>, judged by stat and access alone: a pseudo-terminal's
// slave is a terminal (major 136), /dev/null a device that is none.
TEST(LinuxBoardDirectory, UserNames) {
  constexpr std::string_view kUsers =
      "root:x:0:0:root:/root:/bin/bash\nbbs:x:1001:1001::/bbs:/bin/sh\n";
  EXPECT_EQ("root", userName(kUsers, 0));
  EXPECT_EQ("bbs", userName(kUsers, 1001));
  EXPECT_EQ("user 1002", userName(kUsers, 1002));
}

// Whom it judges for, and the files a run opens for writing: its own, and
// another user's, which only root may open so.
TEST(LinuxBoardDirectory, UserAndOpenLooks) {
  const ScopedTempDir dir;
  const std::string users = dir.file("passwd");
  dir.write("passwd", "me:x:" + std::to_string(::getuid()) + ":0::/:/bin/sh\nother:x:" +
                          std::to_string(::getuid() + 1) + ":0::/:/bin/sh\n");
  dir.write("CALLERS.ANS", "list");
  dir.write("THEIRS.ANS", "list");
  const bool root = runsAsRoot();
  if (root) {
    ASSERT_EQ(0, ::chown(dir.file("THEIRS.ANS").c_str(), ::getuid() + 1, 0));
  }
  LinuxBoardDirectory directory(dir.path(), "/proc/tty/drivers", "/etc/group", users);
  EXPECT_EQ("me", directory.user().name);
  EXPECT_EQ(root, directory.user().root);
  const OpenLook mine = directory.openLook(dir.file("CALLERS.ANS"));
  EXPECT_TRUE(mine.exists);
  EXPECT_EQ("", mine.owner);
  EXPECT_TRUE(mine.writable);
  EXPECT_FALSE(directory.openLook(dir.file("NONE.ANS")).exists);
  if (root) {
    const OpenLook theirs = directory.openLook(dir.file("THEIRS.ANS"));
    EXPECT_EQ("other", theirs.owner);
    EXPECT_TRUE(theirs.writable);  // root may
  }
}

TEST(LinuxBoardDirectory, PortLinks) {
  const ScopedTempDir dir;
  dir.write("drivers", std::string(kTtyDrivers));
  dir.write("group", std::string(kGroups));
  const testkit::PseudoTerminal pty;
  fs::create_symlink("/dev/null", dir.file("COM1"));
  fs::create_symlink(dir.file("gone"), dir.file("COM2"));
  dir.write("COM3", "");
  fs::create_symlink(pty.slavePath(), dir.file("COM5"));
  fs::create_directory(dir.file("COM6"));
  fs::create_symlink("COM5", dir.file("COM7"));
  LinuxBoardDirectory board(dir.path(), dir.file("drivers"), dir.file("group"));
  const struct {
    int port;
    PortLink link;
    std::string kind;
    std::string target;
  } rows[] = {
      {1, PortLink::NotATerminal, "a device that is no terminal", "/dev/null"},
      {2, PortLink::Dangling, "", dir.file("gone")},
      {3, PortLink::NotATerminal, "a regular file", ""},
      {4, PortLink::Absent, "", ""},
      {5, PortLink::Present, "", pty.slavePath()},
      {6, PortLink::NotATerminal, "a directory", ""},
      {7, PortLink::Present, "", pty.slavePath()},
  };
  for (const auto& row : rows) {
    const PortLook look = board.port(row.port);
    EXPECT_EQ(row.link, look.link) << row.port;
    EXPECT_EQ(row.kind, look.kind) << row.port;
    EXPECT_EQ(row.target, look.target) << row.port;
  }
  // A terminal the user may not open; its group's members may.
  if (!runsAsRoot()) {
    ASSERT_EQ(0, ::chmod(pty.slavePath().c_str(), 0060));
    const PortLook look = board.port(5);
    EXPECT_EQ(PortLink::NoAccess, look.link);
    EXPECT_EQ(groupName(kGroups, ::getegid()), look.group);
    ASSERT_EQ(0, ::chmod(pty.slavePath().c_str(), 0620));
  }
}

// The names a file has, a link's target, and a name in other letter case.
TEST(LinuxBoardDirectory, NamesAndLinks) {
  const ScopedTempDir dir;
  dir.write("CALLERS.ANS", "list");
  fs::create_hard_link(dir.file("CALLERS.ANS"), dir.file("SHARED.ANS"));
  fs::create_symlink("CALLERS.ANS", dir.file("LINKED.ANS"));
  dir.write("door.sys", "");
  LinuxBoardDirectory board(dir.path());
  EXPECT_EQ(2U, board.nameCount(dir.file("CALLERS.ANS")));
  EXPECT_EQ(2U, board.nameCount(dir.file("LINKED.ANS")));
  EXPECT_EQ(0U, board.nameCount(dir.file("NONE.ANS")));
  EXPECT_EQ(dir.file("CALLERS.ANS"), board.linkTarget(dir.file("LINKED.ANS")));
  EXPECT_EQ("", board.linkTarget(dir.file("CALLERS.ANS")));
  EXPECT_EQ(dir.file("door.sys"), board.otherCaseName(dir.file("DOOR.SYS")));
  EXPECT_EQ("", board.otherCaseName(dir.file("door.sys")));
  EXPECT_EQ("", board.otherCaseName(dir.file("DOOR32.SYS")));
}

// Looking changes nothing: the directory holds what it held.
TEST(LinuxBoardDirectory, LookingLeavesTheDirectoryAlone) {
  const ScopedTempDir dir;
  dir.write("CALLERS.ANS", "list");
  LinuxBoardDirectory board(dir.path());
  board.replaceAccess(dir.file("CALLERS.ANS"));
  board.replaceAccess(dir.file("NEW.ANS"));
  board.port(1);
  board.otherCaseName(dir.file("callers.ans"));
  EXPECT_EQ(std::vector<std::string>{"CALLERS.ANS"}, dir.names());
}

}  // namespace
}  // namespace callroll
