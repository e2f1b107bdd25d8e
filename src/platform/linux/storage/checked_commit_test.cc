#include "platform/linux/storage/checked_commit.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/linux/process/file_descriptor.h"
#include "platform/linux/storage/file_version.h"
#include "platform/linux/storage/record_lock.h"
#include "support/temp_dir.h"

namespace callroll {
namespace {

using namespace std::chrono_literals;

// Some process waits in the kernel for a record lock on the file at path,
// as /proc/locks shows it: a line "N: -> ..." whose device and inode field
// ("MAJOR:MINOR:INODE") ends in path's inode.
bool lockWaitedFor(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return false;
  const std::string inode = ":" + std::to_string(status.st_ino);
  std::ifstream locks("/proc/locks");
  for (std::string line; std::getline(locks, line);) {
    std::istringstream fields(line);
    std::string field;
    bool waiting = false;
    while (fields >> field) {
      waiting = waiting || field == "->";
      if (waiting && field.ends_with(inode) && field.find(':') != field.rfind(':')) return true;
    }
  }
  return false;
}

// A node that read the version of the list in place commits over it while
// another node holds that version's commit lock, between its check and its
// rename. Only once the lock is given back does the waiting node check, and
// so it finds the holder's newer list and commits nothing; with no newer
// list it commits. A node that checked before it waited would commit over
// the newer list and lose the holder's caller. The waiting node's version is
// kept open for reading (its lock taken through the path) or for writing
// (through its own descriptor): the two meet alike.
TEST(CheckedCommit, TheVersionIsCheckedOnlyOnceItsCommitLockIsHeld) {
  const struct {
    const char* name;
    VersionAccess access;
    bool holderRenames;
    int exitStatus;  // 0: committed, 1: found a newer version
  } rows[] = {
      {"the holder puts a newer list in place", VersionAccess::ReadOnly, true, 1},
      {"the holder commits nothing", VersionAccess::ReadOnly, false, 0},
      {"a newer list, the waiter's version writable", VersionAccess::Writable, true, 1},
      {"nothing newer, the waiter's version writable", VersionAccess::Writable, false, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    testkit::ScopedTempDir directory;
    const std::string list = directory.file("CALLERS.ANS");
    directory.write("CALLERS.ANS", "the list both nodes read\r\n");
    const FileDescriptor holder = openDescriptor(list, O_RDWR);
    struct flock commitLock = writeLockOn(1, 1);
    ASSERT_EQ(0, ::fcntl(holder.get(), F_OFD_SETLK, &commitLock));

    const pid_t committing = ::fork();
    if (committing == 0) {
      FileDescriptor file =
          openDescriptor(list, row.access == VersionAccess::Writable ? O_RDWR : O_RDONLY);
      struct stat status {};
      if (::fstat(file.get(), &status) != 0) _exit(3);
      const LinuxFileVersion expected(std::move(file), status, row.access);
      const Precondition precondition = preconditionOf(list, list, expected, kTakesInNothing, 20s);
      const int outcome = commitChecked(&precondition, [] { return 0; });
      _exit(outcome == 0 ? 0 : outcome == kNewerInPlace ? 1 : 2);
    }
    ASSERT_GT(committing, 0);
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!lockWaitedFor(list) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(1ms);
    }
    EXPECT_TRUE(lockWaitedFor(list)) << "the commit did not wait for the lock held";
    if (row.holderRenames) {
      directory.write("CALLERS.ANS.new", "the holder's newer list\r\n");
      EXPECT_EQ(0, std::rename(directory.file("CALLERS.ANS.new").c_str(), list.c_str()));
    }
    commitLock.l_type = F_UNLCK;
    EXPECT_EQ(0, ::fcntl(holder.get(), F_OFD_SETLK, &commitLock));

    int status = 0;
    ASSERT_EQ(committing, ::waitpid(committing, &status, 0));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(row.exitStatus, WEXITSTATUS(status));
  }
}

// A lock taken through the version's own descriptor goes back with the
// commit, while the version stays open: another node may commit over the
// version this one put in place.
TEST(CheckedCommit, TheLockOnTheVersionsOwnDescriptorGoesBackWithTheCommit) {
  testkit::ScopedTempDir directory;
  const std::string list = directory.file("CALLERS.ANS");
  directory.write("CALLERS.ANS", "the list\r\n");
  FileDescriptor file = openDescriptor(list, O_RDWR);
  struct stat status {};
  ASSERT_EQ(0, ::fstat(file.get(), &status));
  const LinuxFileVersion expected(std::move(file), status, VersionAccess::Writable);
  ASSERT_TRUE(expected.writable());
  const Precondition precondition = preconditionOf(list, list, expected, kTakesInNothing, 1s);
  const FileDescriptor other = openDescriptor(list, O_RDWR);
  struct flock commitLock = writeLockOn(1, 1);
  EXPECT_EQ(0, commitChecked(&precondition, [&] {
              // Held meanwhile: another descriptor cannot have it.
              return ::fcntl(other.get(), F_OFD_SETLK, &commitLock) == -1 ? 0 : 9;
            }));
  EXPECT_EQ(0, ::fcntl(other.get(), F_OFD_SETLK, &commitLock));
}

}  // namespace
}  // namespace callroll
