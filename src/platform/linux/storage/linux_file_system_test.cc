/*
 * Exercises LinuxFileSystem against real files, links, FIFOs, devices and locks in a temporary
 * directory, with expected answers given as the program's own error numbers. Most cases prepare
 * files with plain system calls, make one call and then compare bytes, permission bits and the
 * directory's names, so that a leftover temporary shows up as a failure. Whatever would alter the
 * test process for good (user, limits, open handles, signal handlers), or needs a second node
 * contending for a lock, runs in a forked child that hands back one number. The cases go from
 * reading and replacing through the error log, the list's lock and checked replacements to the
 * sweep of stale temporaries.
 */
#include "platform/linux/storage/linux_file_system.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "core/run_failure.h"
#include "platform/linux/process/signals.h"
#include "support/bytes.h"
#include "support/in_child.h"
#include "support/temp_dir.h"

namespace callroll {
namespace {

using callroll::testkit::inChild;

using callroll::testkit::byte;
using callroll::testkit::bytesEqual;
using callroll::testkit::repeat;
using callroll::testkit::ScopedTempDir;
using std::chrono::milliseconds;
namespace fs = std::filesystem;

// Serves as ordinary content in the byte-for-byte test: a read that took it for the end would lose
// the byte 255 and the line ends behind it.
const std::string kEof = byte(26);

// The names in a directory outside the test's own, sorted.
std::vector<std::string> namesIn(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory))
    names.push_back(entry.path().filename());
  // Directory iteration has no fixed order, so two listings of an unchanged directory are sure to
  // compare equal only when sorted.
  std::sort(names.begin(), names.end());
  return names;
}

// Prepares a file without the class under test. The chmod at the end is needed because open's mode
// is cut by the umask and ignored for a file that already exists: under umask 077 a mode of 0666
// would come out as 0600. An ASSERT that fails in here ends this helper only, and the test goes
// on.
void writeRaw(const std::string& path, const std::string& bytes, mode_t mode = 0644) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, mode);
  ASSERT_GE(fd, 0) << path;
  ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  ::close(fd);
  ::chmod(path.c_str(), mode);
}

// A file that cannot be opened reads as "", the same as an empty one. Comparing with text that is
// not empty therefore also proves that the file is there.
std::string readRaw(const std::string& path) {
  std::string bytes;
  if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
    char buffer[4096];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, got);
    std::fclose(file);
  }
  return bytes;
}

// Follows links, so it gives the target's bits. The mask keeps the set-id and sticky bits too, and
// since the status starts zeroed, a path that cannot be looked up gives 0.
mode_t permissionsOf(const std::string& path) {
  struct stat status {};
  ::stat(path.c_str(), &status);
  return status.st_mode & 07777;
}

// Sets the umask for one test.
class ScopedUmask {
 public:
  // umask sets the new mask and returns the old one in a single call, which is the only portable
  // way to learn it. The mask belongs to the whole process, so the destructor must put it back
  // even when an ASSERT leaves the test early.
  explicit ScopedUmask(mode_t mask) : old_(::umask(mask)) {}
  ~ScopedUmask() { ::umask(old_); }

 private:
  mode_t old_;
};

// GoogleTest builds a new fixture for each test, so no file or lock file carries over from one to
// the next. The file system has the default commit lock limit, and forked children work with their
// own copy of it on the same directory.
class LinuxFileSystemTest : public ::testing::Test {
 protected:
  ScopedTempDir dir;
  LinuxFileSystem files;
};

// Reading and replacing.

TEST_F(LinuxFileSystemTest, ReadsBackWhatItReplacedByteForByte) {
  const std::string bulletin = dir.file("bulletin.ans");
  // The rows go over the same file in turn: the first creates it, and the third, 7 bytes, follows
  // one of 10, so a tail left from longer content would show. The last is large enough to need
  // more than a small buffer.
  const std::string rows[] = {"", "one line\r\n", byte(0) + kEof + byte(255) + "\r\n\n\r",
                              repeat(205, 200000)};
  for (const std::string& contents : rows) {
    ASSERT_EQ(files.replaceFile(bulletin, contents), kOk);
    // Starts filled so that a read which added to the string instead of replacing its contents
    // would be caught, above all in the row with no bytes.
    std::string read = "stale";
    ASSERT_EQ(files.readFile(bulletin, SIZE_MAX, &read), kOk);
    EXPECT_TRUE(bytesEqual(contents, read)) << contents.size() << " bytes";
  }
  EXPECT_EQ(dir.names(), std::vector<std::string>{"bulletin.ans"});
}

TEST_F(LinuxFileSystemTest, ContentMadeInPartsArrivesWholeAndInOrder) {
  const std::string bulletin = dir.file("bulletin.ans");
  std::string expected;
  for (int line = 0; line < 20000; ++line) expected += "line " + std::to_string(line) + "\r\n";
  expected += repeat(205, 300000);
  // The sink gets 60,000 small appends (three for each of 20,000 lines) and then one of 300,000
  // bytes, 528,890 bytes in all. A piece lost, doubled or overtaken where small parts meet the
  // large one would break the comparison.
  ASSERT_EQ(kOk, files.replaceFileWith(bulletin, [](ByteSink& out) {
    for (int line = 0; line < 20000; ++line) {
      out.append("line ");
      out.append(std::to_string(line));
      out.append("\r\n");
    }
    out.append(repeat(205, 300000));
  }));
  EXPECT_TRUE(bytesEqual(expected, readRaw(bulletin)));
  EXPECT_EQ(dir.names(), std::vector<std::string>{"bulletin.ans"});
}

TEST_F(LinuxFileSystemTest, ReadFailuresGiveTheirNumbers) {
  writeRaw(dir.file("file"), "x");
  fs::create_directory(dir.file("sub"));
  // A path that goes on below a plain file counts as a path not found, not as a missing file. The
  // name with a zero byte would be cut to the existing "file" if handed on as a C string and the
  // read would succeed, so it has to be refused before that. The last name is one byte longer than
  // a directory entry may be.
  const struct {
    std::string path;
    int expected;
  } rows[] = {
      {dir.file("missing"), kFileNotFound},
      {dir.file("missing-dir/file"), kPathNotFound},
      {dir.file("file/below-a-file"), kPathNotFound},
      {dir.file("sub"), kPathFileAccessError},
      {"", kBadFileName},
      {dir.file("file") + std::string(1, '\0') + "x", kBadFileName},
      {dir.file(std::string(NAME_MAX + 1, 'n')), kBadFileName},
  };
  for (const auto& row : rows) {
    // Failure has to empty the string as well, so a caller that overlooks the number does not go
    // on with old contents.
    std::string contents = "stale";
    EXPECT_EQ(files.readFile(row.path, SIZE_MAX, &contents), row.expected) << row.path;
    EXPECT_EQ(contents, "") << row.path;
  }
}

TEST_F(LinuxFileSystemTest, NewFileGetsDefaultModeLessUmask) {
  // A new file gets 0666 with the umask's bits taken out: with 027 the group loses write and
  // others lose all, which leaves 0640. The file names carry the umask in decimal, so 022 makes
  // "new-18".
  const struct {
    mode_t umask;
    mode_t expected;
  } rows[] = {{022, 0644}, {027, 0640}, {0, 0666}};
  for (const auto& row : rows) {
    ScopedUmask mask(row.umask);
    const std::string bulletin = dir.file("new-" + std::to_string(row.umask));
    ASSERT_EQ(files.replaceFile(bulletin, "x"), kOk);
    EXPECT_EQ(permissionsOf(bulletin), row.expected) << "umask " << row.umask;
  }
}

TEST_F(LinuxFileSystemTest, ReplacingKeepsPermissionBits) {
  // With this umask a file made by default comes out as 0600. The other modes in the list survive
  // only if the replacement sets the old file's bits on the new one explicitly, past the umask.
  ScopedUmask mask(077);
  for (mode_t mode : {0600, 0640, 0604, 0666, 0620}) {
    const std::string bulletin = dir.file("kept-" + std::to_string(mode));
    writeRaw(bulletin, "old", mode);
    ASSERT_EQ(files.replaceFile(bulletin, "new"), kOk) << mode;
    EXPECT_EQ(permissionsOf(bulletin), mode);
    EXPECT_EQ(readRaw(bulletin), "new");
  }
}

TEST_F(LinuxFileSystemTest, ReplacesTheTargetOfALinkChainAndKeepsTheLinks) {
  fs::create_directory(dir.file("store"));
  writeRaw(dir.file("store/target.ans"), "old", 0640);
  // The relative link is resolved from the directory it lies in and the absolute one leads to it,
  // so the replacement has to follow two links of different kinds to reach store/target.ans.
  fs::create_symlink("store/target.ans", dir.file("relative-link"));
  fs::create_symlink(dir.file("relative-link"), dir.file("absolute-link"));

  ASSERT_EQ(files.replaceFile(dir.file("absolute-link"), "new"), kOk);

  EXPECT_EQ(readRaw(dir.file("store/target.ans")), "new");
  EXPECT_EQ(permissionsOf(dir.file("store/target.ans")), 0640u);
  EXPECT_EQ(fs::read_symlink(dir.file("relative-link")), "store/target.ans");
  EXPECT_EQ(fs::read_symlink(dir.file("absolute-link")), dir.file("relative-link"));
  // Both listings matter: the temporary belongs beside the target in "store", where a rename can
  // put it in place, and neither directory may keep one afterwards.
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"absolute-link", "relative-link", "store"}));
  EXPECT_EQ(dir.names("store"), std::vector<std::string>{"target.ans"});
}

TEST_F(LinuxFileSystemTest, ALinkToAMissingFileCreatesItsTarget) {
  // The link's text has no directory, so the file has to appear beside the link, under the name
  // the link gives and not as a file in the link's place.
  fs::create_symlink("first-run.ans", dir.file("link"));
  ASSERT_EQ(files.replaceFile(dir.file("link"), "new"), kOk);
  EXPECT_EQ(readRaw(dir.file("first-run.ans")), "new");
  EXPECT_TRUE(fs::is_symlink(dir.file("link")));
}

// Links that lead back to themselves name no file: every operation answers
// 57 and the links stay as the sysop made them, with nothing written beside.
TEST_F(LinuxFileSystemTest, ALoopOfLinksIsADeviceErrorAndLeavesTheLinks) {
  fs::create_symlink("second", dir.file("first"));
  fs::create_symlink("first", dir.file("second"));
  fs::create_symlink("itself", dir.file("itself"));
  // Two shapes of loop: "first" leads to "second" and back, while "itself" needs only one step to
  // return.
  for (const char* name : {"first", "itself"}) {
    const std::string path = dir.file(name);
    std::string contents = "stale";
    EXPECT_EQ(files.readFile(path, SIZE_MAX, &contents), kDeviceIoError) << name;
    EXPECT_EQ(contents, "") << name;
    EXPECT_EQ(files.replaceFile(path, "new"), kDeviceIoError) << name;
    EXPECT_EQ(files.appendLogLine(path, "line\r\n"), kDeviceIoError) << name;
  }
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"first", "itself", "second"}));
  EXPECT_EQ(fs::read_symlink(dir.file("first")), "second");
  EXPECT_EQ(fs::read_symlink(dir.file("second")), "first");
  EXPECT_EQ(fs::read_symlink(dir.file("itself")), "itself");
}

TEST_F(LinuxFileSystemTest, RefusedReplacementsLeaveTheOldFileAndNoTemporaryFile) {
  writeRaw(dir.file("read-only"), "old", 0444);
  writeRaw(dir.file("no-write-bits"), "old", 0555);
  writeRaw(dir.file("file"), "old");
  fs::create_directory(dir.file("directory"));
  fs::create_symlink("read-only", dir.file("link-to-read-only"));
  // Taken after the setup, so the comparison at the end finds a temporary left behind as well as a
  // "bulletin" or other file that a refused call created.
  const std::vector<std::string> before = dir.names();
  const struct {
    std::string path;
    int expected;
  } rows[] = {
      {dir.file("read-only"), kPathFileAccessError},  // for root too
      {dir.file("no-write-bits"), kPathFileAccessError},
      {dir.file("link-to-read-only"), kPathFileAccessError},
      {dir.file("directory"), kPathFileAccessError},
      {dir.file("missing-dir/bulletin"), kPathNotFound},
      {dir.file("file/below-a-file"), kPathNotFound},
      {"", kBadFileName},
      {dir.file("bulletin") + std::string(1, '\0'), kBadFileName},
      {dir.file(std::string(NAME_MAX + 1, 'n')), kBadFileName},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(files.replaceFile(row.path, "new"), row.expected) << row.path;
  }
  EXPECT_EQ(dir.names(), before);
  // A rename onto a directory fails, but a temporary could have been written into it by a path
  // joined wrongly, so its inside is looked at too.
  EXPECT_TRUE(dir.names("directory").empty());
  for (const char* name : {"read-only", "no-write-bits", "file"}) {
    EXPECT_EQ(readRaw(dir.file(name)), "old") << name;
  }
}

TEST_F(LinuxFileSystemTest, AnotherUsersFileIsNotReplacedThroughTheDirectory) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
  ::chmod(dir.file("").c_str(), 0777);
  const std::string bulletin = dir.file("bulletin.ans");
  writeRaw(bulletin, "old", 0644);
  // The file now belongs to a third user, neither root nor the child's 65534. The directory is
  // open to all and not sticky, so the kernel would allow a rename over the file; the refusal has
  // to come from the file system class looking at owner and permissions.
  ASSERT_EQ(0, ::chown(bulletin.c_str(), 65533, 65533));
  const int result = inChild([&] {
    // The group goes first, because once the user is no longer root the process may not change its
    // group. A 1 from here cannot pass for the expected answer, which is 75.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) return 1;
    return files.replaceFile(bulletin, "new");
  });
  EXPECT_EQ(result, kPathFileAccessError);
  EXPECT_EQ(readRaw(bulletin), "old");
  EXPECT_EQ(dir.names(), std::vector<std::string>{"bulletin.ans"});
}

// What a sysop's first try of the door as root leaves behind: root's
// bulletin, which the board's own user may not write. Where the directory
// lets that user replace it, the board's runs do, and the list stays theirs.
TEST_F(LinuxFileSystemTest, RootsFileIsReplacedWhereTheDirectoryAllows) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to leave a file of root's";
  ::chmod(dir.file("").c_str(), 0777);
  const std::string bulletin = dir.file("bulletin.ans");
  writeRaw(bulletin, "old", 0644);
  const int result = inChild([&] {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) return 1;
    return files.replaceFile(bulletin, "new");
  });
  EXPECT_EQ(result, kOk);
  EXPECT_EQ(readRaw(bulletin), "new");
  struct stat status {};
  ASSERT_EQ(0, ::stat(bulletin.c_str(), &status));
  // The owner shows how the file was replaced: a rename puts the child's own new file in place,
  // while writing into the old one would have left it root's. The permission bits are still
  // carried over from the old file.
  EXPECT_EQ(65534u, status.st_uid);
  EXPECT_EQ(0644u, status.st_mode & 07777);

  // A sticky directory keeps others' files theirs: the rename is refused.
  ::unlink(bulletin.c_str());
  // It has to be made anew after the unlink. Writing into the file that is there would keep 65534
  // as its owner, and a user may rename over his own file even in a sticky directory.
  writeRaw(bulletin, "old", 0644);
  ::chmod(dir.file("").c_str(), 01777);
  EXPECT_EQ(kPathFileAccessError, inChild([&] {
              if (::setgid(65534) != 0 || ::setuid(65534) != 0) return 1;
              return files.replaceFile(bulletin, "new");
            }));
  EXPECT_EQ(readRaw(bulletin), "old");
}

TEST_F(LinuxFileSystemTest, AWriteThatFailsHalfWayLeavesTheOldFileWhole) {
  const std::string bulletin = dir.file("bulletin.ans");
  writeRaw(bulletin, "old bulletin");
  const int result = inChild([&] {
    ::signal(SIGXFSZ, SIG_IGN);
    // No file may grow past 16 bytes in this child, so the 1000-byte content breaks off part of
    // the way. With SIGXFSZ ignored the write fails with an error number instead of killing the
    // process. Written in place, the 12 bytes of "old bulletin" would be gone by then; written to
    // a temporary, they stay.
    const struct rlimit small { 16, 16 };
    ::setrlimit(RLIMIT_FSIZE, &small);
    return files.replaceFile(bulletin, repeat('x', 1000));
  });
  EXPECT_EQ(result, kDiskFull);  // EFBIG
  EXPECT_EQ(readRaw(bulletin), "old bulletin");
  EXPECT_EQ(dir.names(), std::vector<std::string>{"bulletin.ans"});
}

TEST_F(LinuxFileSystemTest, ADeviceBehindALinkIsWrittenInPlace) {
  // A device node of the test's own comes first where one can be made (as
  // root), so that a replacement renaming over devices ruins it and not the
  // system's /dev/full.
  const std::string ownDevice = dir.file("own-full");
  // Making a device node needs privilege; without it the call fails and the test goes straight on
  // to the system's device.
  if (::mknod(ownDevice.c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0) {
    fs::create_symlink("own-full", dir.file("own-link"));
    // These are ASSERTs on purpose: a failure returns from the test here, before the same
    // replacement is tried on the system's own device.
    ASSERT_EQ(files.replaceFile(dir.file("own-link"), "new"), kDiskFull);
    ASSERT_TRUE(fs::is_character_file(ownDevice));
    ASSERT_EQ(dir.names(), (std::vector<std::string>{"own-full", "own-link"}));
    fs::remove(ownDevice);
    fs::remove(dir.file("own-link"));
  }
  fs::create_symlink("/dev/full", dir.file("bulletin.ans"));
  // A temporary for a linked target goes beside the target, which here is /dev, so that directory
  // is compared before and after as well.
  const std::vector<std::string> devices = namesIn("/dev");

  EXPECT_EQ(files.replaceFile(dir.file("bulletin.ans"), "new"), kDiskFull);

  EXPECT_TRUE(fs::is_character_file("/dev/full"));
  EXPECT_EQ(namesIn("/dev"), devices);
  EXPECT_EQ(dir.names(), std::vector<std::string>{"bulletin.ans"});
  EXPECT_TRUE(fs::is_symlink(dir.file("bulletin.ans")));
}

TEST_F(LinuxFileSystemTest, AFifoIsWrittenInPlaceAndNeverWaitsForAReader) {
  const std::string fifo = dir.file("bulletin.fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);

  // With nobody reading, an ordinary open for writing would block without end. Opened without
  // blocking it fails at once, and the caller gets a device error.
  const int withoutReader = inChild([&] {
    ::alarm(10);  // a wait for a reader ends the child instead of the test run
    return files.replaceFile(fifo, "unread");
  });
  EXPECT_EQ(withoutReader, kDeviceIoError);  // ENXIO

  // Opening the read end without blocking succeeds though there is no writer yet. The 16 bytes
  // then fit in the pipe's buffer, so this one process can write the FIFO first and read it
  // afterwards.
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_EQ(files.replaceFile(fifo, "through the fifo"), kOk);
  char buffer[64] = {};
  EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(::read(reader, buffer, sizeof buffer))),
            "through the fifo");
  ::close(reader);
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_EQ(dir.names(), std::vector<std::string>{"bulletin.fifo"});
}

TEST_F(LinuxFileSystemTest, AReadStopsAtItsLimit) {
  const std::string sparse = dir.file("sparse");
  writeRaw(sparse, "");
  ASSERT_EQ(::truncate(sparse.c_str(), off_t{2} << 30), 0);  // 2 GiB of holes
  writeRaw(dir.file("short"), "ab\r\ncd");
  ASSERT_EQ(::symlink("/dev/zero", dir.file("zeros").c_str()), 0);
  // The sparse file and /dev/zero hold far more than their limits, and the second has no end, so a
  // read that ignored the limit would take in 2 GiB or never return. The six-byte file is read
  // with limits just around its size: 4 gives the first four bytes, 6 and 7 both give all six, and
  // 0 gives none and is still a success.
  const struct {
    std::string path;
    std::size_t limit;
    std::string expected;
  } rows[] = {
      {sparse, 100000, std::string(100000, '\0')},
      {dir.file("zeros"), 65536, std::string(65536, '\0')},
      {dir.file("short"), 4, "ab\r\n"},
      {dir.file("short"), 6, "ab\r\ncd"},
      {dir.file("short"), 7, "ab\r\ncd"},
      {dir.file("short"), 0, ""},
  };
  for (const auto& row : rows) {
    std::string contents = "stale";
    EXPECT_EQ(files.readFile(row.path, row.limit, &contents), kOk) << row.path;
    EXPECT_TRUE(bytesEqual(row.expected, contents)) << row.path << " limit " << row.limit;
  }
}

TEST_F(LinuxFileSystemTest, AFifoWithoutAWriterReadsAsEmpty) {
  const std::string fifo = dir.file("callroll.cfg");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  const int answer = inChild([&] {
    ::alarm(10);  // a wait for a writer ends the child instead of the test run
    // The answer must be success with nothing read. A FIFO opened without blocking and without a
    // writer is at its end at once, so an optional file that turns out to be a FIFO cannot hold up
    // the run.
    std::string contents = "not cleared";
    const int result = files.readFile(fifo, SIZE_MAX, &contents);
    return result == kOk && contents.empty() ? 0 : 1;
  });
  EXPECT_EQ(answer, 0);
}

TEST_F(LinuxFileSystemTest, NoFreeFileHandleIsTooManyFiles) {
  writeRaw(dir.file("existing"), "old");
  const std::string log = dir.file("CALLROLL.Err");
  const struct {
    const char* name;
    std::function<int()> operation;
  } rows[] = {
      {"read",
       [&] {
         std::string c;
         return files.readFile(dir.file("existing"), SIZE_MAX, &c);
       }},
      {"replace", [&] { return files.replaceFile(dir.file("existing"), "new"); }},
      {"append", [&] { return files.appendLogLine(log, "line\r\n"); }},
  };
  for (const auto& row : rows) {
    // The lowered limit and the handles taken below end with the child, so each row starts with a
    // process that can open files.
    const int result = inChild([&] {
      // A first read and replacement while handles are free, so that UBSan's
      // checks of the object's types (LinuxFileSystem, and FileSystem for
      // replaceFile) are already done: they need a file handle of their own.
      std::string contents;
      if (files.readFile(dir.file("existing"), SIZE_MAX, &contents) != kOk) return -1;
      if (files.replaceFile(dir.file("existing"), "old") != kOk) return -1;
      const struct rlimit few { 32, 32 };
      ::setrlimit(RLIMIT_NOFILE, &few);
      // Takes every handle still free under the limit of 32 and stops at the first refusal, so the
      // operation that follows cannot open even one file.
      while (::open("/dev/null", O_RDONLY) >= 0) {
      }
      return row.operation();
    });
    EXPECT_EQ(result, kTooManyFiles) << row.name;
  }
  EXPECT_EQ(readRaw(dir.file("existing")), "old");
  // The log is absent as well: an open refused for want of a handle creates nothing.
  EXPECT_EQ(dir.names(), std::vector<std::string>{"existing"});
}

// The error log.

TEST_F(LinuxFileSystemTest, MissingLogIsCreatedWithTheLine) {
  // Fixes the mask so that the mode checked below, 0666 less 022, does not depend on who runs the
  // tests.
  ScopedUmask mask(022);
  const std::string log = dir.file("CALLROLL.Err");
  ASSERT_EQ(files.appendLogLine(log, "first\r\n"), kOk);
  ASSERT_EQ(files.appendLogLine(log, "second\r\n"), kOk);
  EXPECT_EQ(readRaw(log), "first\r\nsecond\r\n");
  EXPECT_EQ(permissionsOf(log), 0644u);
  EXPECT_EQ(dir.names(), std::vector<std::string>{"CALLROLL.Err"});
}

TEST_F(LinuxFileSystemTest, LogFailuresGiveTheirNumbers) {
  fs::create_directory(dir.file("directory"));
  EXPECT_EQ(files.appendLogLine(dir.file("missing-dir/CALLROLL.Err"), "x\r\n"), kPathNotFound);
  EXPECT_EQ(files.appendLogLine(dir.file("directory"), "x\r\n"), kPathFileAccessError);
  EXPECT_EQ(files.appendLogLine("", "x\r\n"), kBadFileName);
}

TEST_F(LinuxFileSystemTest, ConcurrentNodesAppendWholeLinesAndLoseNone) {
  constexpr int kNodes = 16;
  constexpr int kLinesEach = 40;
  const std::string log = dir.file("CALLROLL.Err");
  // Each line names its node and index, and its length grows by one dot per index, so no two are
  // alike. A line torn, merged, lost or written twice therefore leaves the sorted lists unequal.
  auto lineOf = [](int node, int index) {
    return "Error  70at line # 500  ->node " + std::to_string(node) + " line " +
           std::to_string(index) + repeat('.', static_cast<std::size_t>(index)) + "\r\n";
  };
  std::vector<pid_t> children;
  // The log does not exist yet, so the first appends also compete to create it. Together the
  // children write 16 times 40, or 640 lines.
  for (int node = 0; node < kNodes; ++node) {
    const pid_t child = ::fork();
    if (child == 0) {
      for (int index = 0; index < kLinesEach; ++index) {
        // _exit ends the child on the spot. Returning instead would carry it back into the fork
        // loop and on through the checks below as a second copy of the test.
        if (files.appendLogLine(log, lineOf(node, index)) != kOk) ::_exit(1);
      }
      ::_exit(0);
    }
    children.push_back(child);
  }
  for (pid_t child : children) {
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }

  std::vector<std::string> expected;
  for (int node = 0; node < kNodes; ++node) {
    for (int index = 0; index < kLinesEach; ++index) expected.push_back(lineOf(node, index));
  }
  std::vector<std::string> written;
  const std::string text = readRaw(log);
  // Splits after each line end and keeps it in the piece. A last piece with no line end is kept as
  // well, so a line cut short is compared rather than dropped.
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = text.find("\r\n", start);
    const std::size_t next = end == std::string::npos ? text.size() : end + 2;
    written.push_back(text.substr(start, next - start));
    start = next;
  }
  // The nodes' lines may interleave in any order, so both sides are sorted: the test holds that
  // the same lines are there, not in which order they came.
  std::sort(expected.begin(), expected.end());
  std::sort(written.begin(), written.end());
  EXPECT_EQ(written, expected);
}

// The list's lock.

TEST_F(LinuxFileSystemTest, ListLockKeepsOtherProcessesOutUntilReleased) {
  const std::string list = dir.file("bulletin.ans");
  auto otherProcessGetsLock = [&] {
    // A process's own fcntl record locks do not conflict with each other, so whether the lock
    // keeps others out can be asked only from another process.
    return inChild([&] { return files.lockList(list, milliseconds(50)).lock != nullptr ? 1 : 0; });
  };
  {
    auto lock = files.lockList(list, milliseconds(0)).lock;
    ASSERT_NE(lock, nullptr);
    EXPECT_EQ(otherProcessGetsLock(), 0);
  }
  EXPECT_EQ(otherProcessGetsLock(), 1);
  // The lock file stays after the release, while taking the lock must not create the list itself:
  // an empty list would look like a first one already made.
  EXPECT_TRUE(fs::exists(list + ".lock"));
  EXPECT_FALSE(fs::exists(list));
}

TEST_F(LinuxFileSystemTest, ListLockWaitsForTheHolderToLetGo) {
  const std::string list = dir.file("bulletin.ans");
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t holder = ::fork();
  if (holder == 0) {
    auto lock = files.lockList(list, milliseconds(0)).lock;
    // The byte through the pipe tells the parent that the lock is taken. Without it the parent
    // could try first and get the lock itself.
    const char held = lock != nullptr ? 'y' : 'n';
    (void)!::write(ready[1], &held, 1);
    // The child then ends without giving the lock back, and the kernel drops it with the process.
    // A node that dies thus cannot block the list for good.
    std::this_thread::sleep_for(milliseconds(200));
    ::_exit(0);
  }
  char held = 0;
  ASSERT_EQ(::read(ready[0], &held, 1), 1);
  ASSERT_EQ(held, 'y');
  // A limit of 0 tries once and must fail while the child sleeps. The 20 seconds on the next call
  // are only a ceiling: the wait should end some 200 ms after the child took the lock.
  EXPECT_EQ(files.lockList(list, milliseconds(0)).lock, nullptr);
  EXPECT_NE(files.lockList(list, milliseconds(20000)).lock, nullptr);
  ::waitpid(holder, nullptr, 0);
  ::close(ready[0]);
  ::close(ready[1]);
}

// A list named through a link, a chain of links or a linked directory
// locks beside the file the links lead to, also before it is made, so every
// name of one list keeps the others out.
TEST_F(LinuxFileSystemTest, EveryNameOfOneListTakesTheSameLock) {
  fs::create_directory(dir.file("shared"));
  fs::create_directory_symlink("shared", dir.file("shared-link"));
  fs::create_directory(dir.file("node"));
  // Resolved from "node", this leads through the linked directory to shared/bulletin.ans, and
  // chain.ans leads here first. All four names below therefore come down to the one lock file
  // shared/bulletin.ans.lock.
  fs::create_symlink("../shared-link/bulletin.ans", dir.file("node/link.ans"));
  fs::create_symlink("node/link.ans", dir.file("chain.ans"));
  const std::string names[] = {dir.file("node/link.ans"), dir.file("chain.ans"),
                               dir.file("shared-link/bulletin.ans"),
                               dir.file("shared/../shared/bulletin.ans")};
  // Holds the lock under each name in turn and tries all four against it, 16 pairs in all, so it
  // makes no difference which node uses which name.
  for (const std::string& held : names) {
    auto lock = files.lockList(held, milliseconds(0)).lock;
    ASSERT_NE(lock, nullptr) << held;
    for (const std::string& other : names) {
      EXPECT_EQ(
          inChild([&] { return files.lockList(other, milliseconds(0)).lock != nullptr ? 1 : 0; }),
          0)
          << held << " held, " << other << " locked";
    }
  }
  EXPECT_TRUE(fs::exists(dir.file("shared/bulletin.ans.lock")));
  EXPECT_FALSE(fs::exists(dir.file("shared/bulletin.ans")));
  EXPECT_EQ(dir.names("node"), std::vector<std::string>{"link.ans"});
  EXPECT_FALSE(fs::exists(dir.file("chain.ans.lock")));
}

// A lock file that cannot be made is no lock file's fault: the list's own
// replacements beside it meet the cause and report it.
TEST_F(LinuxFileSystemTest, ListLockThatCannotBeMadeIsNotHad) {
  const ListTurn missingDirectory =
      files.lockList(dir.file("missing-dir/bulletin.ans"), milliseconds(0));
  EXPECT_EQ(missingDirectory.lock, nullptr);
  EXPECT_EQ(missingDirectory.lockFileFailure, kOk);
  EXPECT_EQ(files.lockList("", milliseconds(0)).lock, nullptr);
  EXPECT_TRUE(dir.names().empty());
}

// A lock file that cannot be used is left as it is, and the nodes take
// turns in one of their user's own beside it: they still keep each other
// out. Nothing is written through a link or another name of a file.
TEST_F(LinuxFileSystemTest, AnUnusableLockFileLeavesTheTurnsToOneOfTheUsersOwn) {
  const std::string list = dir.file("bulletin.ans");
  const std::string lockFile = list + ".lock";
  // The fallback's name ends in the effective user's number, so for user 65534 it is
  // bulletin.ans.lock.65534. Nodes running as one user therefore meet at the same file.
  const std::string ownLockFile = lockFile + "." + std::to_string(::geteuid());
  const std::string victim = dir.file("victim");
  struct Case {
    const char* what;
    std::function<void()> make;
  };
  const Case cases[] = {
      {"a directory", [&] { fs::create_directory(lockFile); }},
      {"a link to another file", [&] { fs::create_symlink("victim", lockFile); }},
      {"a link to nothing", [&] { fs::create_symlink("missing", lockFile); }},
      {"a FIFO", [&] { ASSERT_EQ(::mkfifo(lockFile.c_str(), 0666), 0); }},
      {"another name of another file", [&] { fs::create_hard_link(victim, lockFile); }},
  };
  auto otherNodeGetsLock = [&] {
    return inChild([&] { return files.lockList(list, milliseconds(50)).lock != nullptr ? 1 : 0; });
  };
  for (const Case& each : cases) {
    writeRaw(victim, "the victim's bytes");
    each.make();
    // Looks at the entry itself and not at what a link leads to, so the check further down notices
    // a link that was replaced by a file.
    const fs::file_type kind = fs::symlink_status(lockFile).type();
    {
      const ListTurn turn = files.lockList(list, milliseconds(0));
      EXPECT_NE(turn.lock, nullptr) << each.what;
      // The turn is had and the failure is reported all the same: the number tells the caller that
      // the usual lock file could not be used, not that the lock was refused.
      EXPECT_EQ(turn.lockFileFailure, kPathFileAccessError) << each.what;
      EXPECT_EQ(otherNodeGetsLock(), 0) << each.what;
    }
    EXPECT_EQ(otherNodeGetsLock(), 1) << each.what;
    EXPECT_EQ(files.lockList(list, milliseconds(0)).lockFileFailure, kOk)
        << each.what << ": told by the run that made the fallback, not again";
    EXPECT_EQ(fs::symlink_status(lockFile).type(), kind) << each.what;
    EXPECT_EQ(readRaw(victim), "the victim's bytes") << each.what;
    // Opening the dangling link with permission to create would have made this file through it.
    EXPECT_FALSE(fs::exists(dir.file("missing"))) << each.what;
    EXPECT_TRUE(fs::is_regular_file(ownLockFile)) << each.what;
    fs::remove_all(lockFile);
    // The fallback has to go too: a run that finds it already there reports kOk, and the next case
    // would then miss the failure it expects.
    fs::remove(ownLockFile);
  }
  // A usable lock file is the one used.
  const ListTurn turn = files.lockList(list, milliseconds(0));
  EXPECT_NE(turn.lock, nullptr);
  EXPECT_EQ(turn.lockFileFailure, kOk);
  EXPECT_FALSE(fs::exists(ownLockFile));
}

// What a sysop's first try of the door as root leaves behind: a lock file
// that the board's own user may read but not write.
TEST_F(LinuxFileSystemTest, AnotherUsersLockFileLeavesTheTurnsToOneOfTheUsersOwn) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
  ::chmod(dir.file("").c_str(), 0777);
  const std::string list = dir.file("bulletin.ans");
  writeRaw(list + ".lock", "", 0644);
  // Each step has its own number, so a failure tells which one went wrong: 1 the change of user, 2
  // no lock, 3 no report of the unusable file, 4 a second process let in.
  const int result = inChild([&] {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) return 1;
    const ListTurn turn = files.lockList(list, milliseconds(0));
    if (turn.lock == nullptr) return 2;
    if (turn.lockFileFailure != kPathFileAccessError) return 3;
    // Asked from a child of this child while the turn is still held, and as the same user, so that
    // both go to the same fallback file.
    const int other =
        inChild([&] { return files.lockList(list, milliseconds(50)).lock != nullptr ? 1 : 0; });
    return other == 0 ? 0 : 4;
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(permissionsOf(list + ".lock"), 0644u);
  EXPECT_TRUE(fs::is_regular_file(list + ".lock.65534"));
}

// Checked replacements.

// The version of path as readFileVersion takes it.
std::unique_ptr<FileVersion> versionOf(LinuxFileSystem& files, const std::string& path) {
  std::string ignored;
  std::unique_ptr<FileVersion> version;
  // A missing file has a version too: the one a replacement may create.
  const int answer = files.readFileVersion(path, SIZE_MAX, &ignored, &version);
  EXPECT_TRUE(answer == kOk || answer == kFileNotFound) << path << ": " << answer;
  return version;
}

// A plain bulletin written ahead of the colour one (the contract suite
// holds what becomes of it): its temporary lies beside the file until the
// commit, and the file keeps its permission bits.
TEST_F(LinuxFileSystemTest, APreparedReplacementIsWrittenBesideTheFileAndKeepsItsPermissions) {
  const std::string list = dir.file("bulletin.ans");
  const std::string plain = dir.file("bulletin.asc");
  writeRaw(list, "read");
  writeRaw(plain, "old plain", 0640);
  // Taken before the replacement is prepared: the commit compares the list with this version, and
  // anything that changed the list in between would have to stop it.
  const auto read = versionOf(files, list);
  std::unique_ptr<PreparedReplacement> prepared;
  ASSERT_EQ(files.prepareReplacementWith(
                plain, [](ByteSink& sink) { sink.append("new plain"); }, &prepared),
            kOk);
  ASSERT_NE(prepared, nullptr);
  const auto names = dir.names();
  // Only the two ends of the name are compared, since the part between them differs from one
  // temporary to the next.
  EXPECT_EQ(1, std::count_if(names.begin(), names.end(),
                             [](const std::string& name) {
                               return name.starts_with(".bulletin.asc.") && name.ends_with(".tmp");
                             }))
      << "written beside the file";
  std::unique_ptr<FileVersion> written;
  // The file watched is not the file replaced: the plain bulletin goes in only while the list is
  // still the version read. The rename also uses up the temporary, so the listing below has just
  // the two files.
  EXPECT_EQ(prepared->commitIfCurrent(list, *read, &written), kOk);
  EXPECT_NE(written, nullptr);
  EXPECT_EQ(readRaw(plain), "new plain");
  EXPECT_EQ(permissionsOf(plain), 0640u);
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"bulletin.ans", "bulletin.asc"}));
}

TEST_F(LinuxFileSystemTest, WhatCannotBePreparedAheadIsLeftToTheReplacement) {
  const std::string fifo = dir.file("bulletin.fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  writeRaw(dir.file("read-only"), "old", 0444);
  const auto contents = [](ByteSink& sink) { sink.append("new"); };
  const struct {
    std::string path;
    int expected;
  } rows[] = {
      {fifo, kOk},  // written in place, when it is replaced
      {dir.file("read-only"), kPathFileAccessError},
      {dir.file("missing-dir/bulletin"), kPathNotFound},
  };
  for (const auto& row : rows) {
    std::unique_ptr<PreparedReplacement> prepared;
    EXPECT_EQ(files.prepareReplacementWith(row.path, contents, &prepared), row.expected)
        << row.path;
    // Even a success can come with no prepared replacement, as for the FIFO, where nothing can be
    // written beside and renamed later. A caller has to test the pointer as well as the number.
    EXPECT_EQ(prepared, nullptr) << row.path;
  }
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"bulletin.fifo", "read-only"}));
  EXPECT_EQ(readRaw(dir.file("read-only")), "old");
}

TEST_F(LinuxFileSystemTest, ACheckedReplacementIsNotHeldUpByTheListLock) {
  const std::string list = dir.file("bulletin.ans");
  auto lock = files.lockList(list, milliseconds(0)).lock;
  ASSERT_NE(lock, nullptr);
  const int result = inChild([&] {
    // There is no list yet, so this is the version of a missing file and the replacement puts in a
    // first list.
    const auto read = versionOf(files, list);
    std::unique_ptr<FileVersion> written;
    const auto start = std::chrono::steady_clock::now();
    const int answer = files.replaceFileIfCurrent(list, "new", list, *read, &written);
    // The parent keeps the list's lock until the child is done, so a replacement that waited for
    // it could not finish in time. The bound of a second leaves room for a slow machine.
    const bool quick = std::chrono::steady_clock::now() - start < milliseconds(1000);
    return answer == kOk && written != nullptr && quick ? 1 : 0;
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(readRaw(list), "new");
}

// Whether another process can have the commit lock (byte 1) of the file at path.
bool commitLockFree(const std::string& path) {
  // Tries for a write lock on byte 1 alone, without waiting, so a lock on byte 0 does not count
  // against it. The lock goes when the child ends, so asking leaves nothing held. A file that
  // cannot be opened for reading and writing counts as not free.
  return inChild([&] {
           const int fd = ::open(path.c_str(), O_RDWR);
           struct flock request {};
           request.l_type = F_WRLCK;
           request.l_whence = SEEK_SET;
           request.l_start = 1;
           request.l_len = 1;
           return fd >= 0 && ::fcntl(fd, F_OFD_SETLK, &request) == 0 ? 1 : 0;
         }) == 1;
}

// A replacement's commit lock is on the file it expects in place, for the
// check and the rename alone: the list lock's file has nothing to do with
// it, and the new file is free for the next commit at once.
TEST_F(LinuxFileSystemTest, ACommitLocksTheVersionItReplacesOnlyWhileItCommits) {
  const std::string list = dir.file("bulletin.ans");
  const std::string plain = dir.file("bulletin.asc");
  writeRaw(list, "old");
  auto lock = files.lockList(list, milliseconds(0)).lock;
  ASSERT_NE(lock, nullptr);
  const auto read = versionOf(files, list);
  std::unique_ptr<FileVersion> written;
  ASSERT_EQ(files.replaceFileIfCurrent(list, "new", list, *read, &written), kOk);
  ASSERT_NE(written, nullptr);
  EXPECT_TRUE(commitLockFree(list)) << "the new list, held by its writer";
  std::unique_ptr<FileVersion> plainWritten;
  // Expects the version that the first replacement handed back, as a run does that writes its list
  // and then the plain bulletin: it needs no second reading of the list to know its own version.
  ASSERT_EQ(files.replaceFileIfCurrent(plain, "plain", list, *written, &plainWritten), kOk);
  EXPECT_TRUE(commitLockFree(list));
  EXPECT_TRUE(commitLockFree(plain));
  EXPECT_EQ(readRaw(list), "new");
  EXPECT_EQ(readRaw(plain), "plain");
}

// While another holds the commit lock of the version in place, a
// replacement over it waits, and goes in once it is given back; a program
// that locks the whole of the list's lock file holds no commit up.
TEST_F(LinuxFileSystemTest, ACommitWaitsForTheVersionsCommitLockAlone) {
  const std::string list = dir.file("bulletin.ans");
  writeRaw(list, "old");
  const int outside = ::open((list + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  // A length of 0 reaches from the start to the end of the file however it grows, so this covers
  // every byte that nodes might lock in the list's lock file.
  struct flock whole {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  ASSERT_EQ(::fcntl(outside, F_SETLK, &whole), 0);

  const int holder = ::open(list.c_str(), O_RDWR | O_CLOEXEC);
  struct flock commit {};
  commit.l_type = F_WRLCK;
  commit.l_whence = SEEK_SET;
  commit.l_start = 1;
  commit.l_len = 1;
  // The lock belongs to this open file and not to the process, so it lasts until every copy of the
  // handle is closed. If the forked child kept its copy, the close further down would release
  // nothing.
  ASSERT_EQ(::fcntl(holder, F_OFD_SETLK, &commit), 0);
  int done[2];
  ASSERT_EQ(::pipe(done), 0);
  const pid_t replacer = ::fork();
  if (replacer == 0) {
    ::close(holder);  // the holder's lock is on its open file, which the fork shares
    const auto read = versionOf(files, list);
    std::unique_ptr<FileVersion> written;
    const int answer = files.replaceFileIfCurrent(list, "new", list, *read, &written);
    const char outcome = answer == kOk && written != nullptr ? 'y' : 'n';
    (void)!::write(done[1], &outcome, 1);
    ::_exit(0);
  }
  // Nothing may arrive for 300 ms: a commit that went through would send 'y', and one that gave up
  // so soon would send 'n'. Either would make poll return 1.
  pollfd finished{done[0], POLLIN, 0};
  EXPECT_EQ(::poll(&finished, 1, 300), 0) << "committed under another's commit lock";
  EXPECT_EQ(readRaw(list), "old");
  ::close(holder);
  char outcome = 0;
  EXPECT_EQ(::read(done[0], &outcome, 1), 1);
  EXPECT_EQ(outcome, 'y');
  EXPECT_EQ(readRaw(list), "new");
  ::waitpid(replacer, nullptr, 0);
  ::close(done[0]);
  ::close(done[1]);
  ::close(outside);
}

// A first list goes in only where there is still none: another node's
// first list, made meanwhile, is newer.
TEST_F(LinuxFileSystemTest, AFirstListDoesNotGoOverOneMadeMeanwhile) {
  const std::string list = dir.file("bulletin.ans");
  // The version of a missing file stands for "no list yet" and must be taken before the other
  // node's list is written.
  const auto none = versionOf(files, list);
  writeRaw(list, "another node's");
  std::unique_ptr<FileVersion> written;
  // Being overtaken is not an error: the answer is kOk, and only the null version tells that
  // nothing was written. Callers have to look at both.
  ASSERT_EQ(files.replaceFileIfCurrent(list, "mine", list, *none, &written), kOk);
  EXPECT_EQ(written, nullptr);
  EXPECT_EQ(readRaw(list), "another node's");
  EXPECT_EQ(dir.names(), std::vector<std::string>{"bulletin.ans"});
}

TEST_F(LinuxFileSystemTest, ListLockWaitGivesWayToAHangUpAtOnce) {
  const std::string list = dir.file("bulletin.ans");
  auto lock = files.lockList(list, milliseconds(0)).lock;
  ASSERT_NE(lock, nullptr);
  const pid_t parent = ::getpid();
  const int result = inChild([&] {
    // Done in the child so that the test process keeps its own handling of signals. Without a
    // handler the hang-up would kill the child before it could answer.
    installSignalHandlers();
    // The hang-up arrives a moment into the wait.
    const pid_t signaller = ::fork();
    if (signaller == 0) {
      std::this_thread::sleep_for(milliseconds(100));
      ::kill(::getppid(), SIGHUP);
      ::_exit(0);
    }
    const auto start = std::chrono::steady_clock::now();
    const ListTurn turn = files.lockList(list, milliseconds(20000));
    const auto waited = std::chrono::steady_clock::now() - start;
    ::waitpid(signaller, nullptr, 0);
    // givenWay tells a wait ended by a signal from one that ran out of time; in both cases there
    // is no lock.
    const bool gaveWay = turn.lock == nullptr && turn.givenWay;
    return gaveWay && waited < milliseconds(1000) && ::getppid() == parent ? 1 : 0;
  });
  EXPECT_EQ(result, 1);
}

// Temporary files.

TEST_F(LinuxFileSystemTest, StaleTemporariesGoAndOnesUnderWayStay) {
  const std::string list = dir.file("bulletin.ans");
  writeRaw(list, "list");
  // A temporary's name is a dot, the file's name, a dot, 16 lower-case hexadecimal digits and
  // ".tmp". The second belongs to bulletin.asc, which does not exist itself, so the sweep goes by
  // the paths it is given and not by the files it finds.
  const std::vector<std::string> stale = {".bulletin.ans.0123456789abcdef.tmp",
                                          ".bulletin.asc.00112233445566ff.tmp"};
  // Each of the names after the list misses the pattern in one way: no hexadecimal digits, no
  // ending, 15 digits instead of 16, capitals, another form of number, or another file's name. The
  // last fits in full and is spared only because it is locked.
  const std::vector<std::string> kept = {"bulletin.ans",
                                         ".bulletin.ans.notrandom.tmp",
                                         ".bulletin.ans.0123456789abcdef",
                                         ".bulletin.ans.0123456789abcde.tmp",
                                         ".bulletin.ans.0123456789ABCDEF.tmp",
                                         ".bulletin.ans.4242-7.tmp",
                                         ".other.ans.0123456789abcdef.tmp",
                                         ".bulletin.ans.fedcba9876543210.tmp"};
  for (const auto& name : stale) writeRaw(dir.file(name), "left by a killed run");
  for (const auto& name : kept) {
    if (name != "bulletin.ans") writeRaw(dir.file(name), "not stale");
  }
  // A temporary still being written: its writer holds its lock.
  const int underWay = ::open(dir.file(".bulletin.ans.fedcba9876543210.tmp").c_str(), O_WRONLY);
  struct flock whole {};
  whole.l_type = F_WRLCK;
  // A lock of this kind conflicts with one tried through another open of the same file even within
  // one process, so the sweep can run right here and still find the temporary in use.
  ASSERT_EQ(::fcntl(underWay, F_OFD_SETLK, &whole), 0);
  files.removeStaleTemporaries(
      {list, dir.file("bulletin.asc"), dir.file("missing-dir/bulletin.asc")});
  std::vector<std::string> expected = kept;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(dir.names(), expected);
  ::close(underWay);
}

// The sweep runs on every call: the look through the bulletins' directory
// leaves its access time alone (the test's runner owns the directory).
TEST_F(LinuxFileSystemTest, TheSweepLeavesTheDirectorysAccessTime) {
  const std::string list = dir.file("bulletin.ans");
  writeRaw(list, "list");
  const std::string directory = dir.file("");
  // An access time older than the last change, which relatime would renew.
  const struct timespec times[2] = {{1000000000, 0}, {0, UTIME_OMIT}};
  ASSERT_EQ(::utimensat(AT_FDCWD, directory.c_str(), times, 0), 0);
  files.removeStaleTemporaries({list, dir.file("bulletin.asc")});
  struct stat status {};
  ASSERT_EQ(::stat(directory.c_str(), &status), 0);
  EXPECT_EQ(status.st_atim.tv_sec, 1000000000);
}

TEST_F(LinuxFileSystemTest, TemporariesOfALinkedBulletinAreSoughtBesideItsTarget) {
  fs::create_directory(dir.file("real"));
  writeRaw(dir.file("real/bulletin.ans"), "list");
  fs::create_symlink("real/bulletin.ans", dir.file("link.ans"));
  // The temporary carries the target's name, not the link's. The sweep has to resolve the link
  // first and take both the directory and the name to look for from where it leads.
  writeRaw(dir.file("real/.bulletin.ans.0123456789abcdef.tmp"), "left by a killed run");
  files.removeStaleTemporaries({dir.file("link.ans")});
  EXPECT_EQ(dir.names("real"), std::vector<std::string>{"bulletin.ans"});
}

}  // namespace
}  // namespace callroll
