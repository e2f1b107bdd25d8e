#include "platform/linux/storage/errno_mapping.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "core/run_failure.h"

namespace callroll {
namespace {

struct MappingRow {
  int error;
  std::string path;
  FileAccess access;
  int expected;
};

constexpr FileAccess kRead = FileAccess::Read;
constexpr FileAccess kWrite = FileAccess::Write;

TEST(ErrnoMappingTest, MapsEachErrorToItsFailureNumber) {
  const MappingRow rows[] = {
      {ENOENT, "/callroll-no-such-file", kRead, kFileNotFound},
      {ENOENT, "callroll-no-such-file", kRead, kFileNotFound},
      {ENOENT, "/callroll-no-such-dir/file", kRead, kPathNotFound},
      {ENOENT, "/callroll-no-such-dir/deeper/file", kRead, kPathNotFound},
      {ENOENT, "/callroll-no-such-file", kWrite, kPathNotFound},
      {ENOENT, "/callroll-no-such-dir/file", kWrite, kPathNotFound},
      {ENOTDIR, "/etc/passwd/file", kRead, kPathNotFound},
      {EACCES, "file", kWrite, kPathFileAccessError},
      {EPERM, "file", kWrite, kPathFileAccessError},
      {EROFS, "file", kWrite, kPathFileAccessError},
      {EISDIR, "file", kRead, kPathFileAccessError},
      {ENOSPC, "file", kWrite, kDiskFull},
      {EDQUOT, "file", kWrite, kDiskFull},
      {EFBIG, "file", kWrite, kDiskFull},
      {EIO, "file", kRead, kDeviceIoError},
      {EMFILE, "file", kWrite, kTooManyFiles},
      {ENFILE, "file", kRead, kTooManyFiles},
      {ENAMETOOLONG, "file", kRead, kBadFileName},
      {EBUSY, "file", kWrite, kPermissionDenied},
      {ETXTBSY, "file", kWrite, kPermissionDenied},
      {EAGAIN, "file", kWrite, kPermissionDenied},
      {EWOULDBLOCK, "file", kWrite, kPermissionDenied},
      {ENOMEM, "file", kRead, kOutOfMemory},
      {EINVAL, "file", kWrite, kDeviceIoError},
      {ENXIO, "file", kWrite, kDeviceIoError},
      {ELOOP, "file", kRead, kDeviceIoError},
      {ENOENT, "", kRead, kBadFileName},
      {EACCES, "", kWrite, kBadFileName},
      {ENOENT, std::string("na\0me", 5), kRead, kBadFileName},
  };
  for (const MappingRow& row : rows) {
    EXPECT_EQ(failureNumberForErrno(row.error, row.path, row.access), row.expected)
        << "errno " << row.error << " on \"" << row.path << "\" for "
        << (row.access == kRead ? "reading" : "writing");
  }
}

TEST(ErrnoMappingTest, OnlyEmptyPathsAndPathsWithNulAreUnusable) {
  EXPECT_TRUE(isUsablePath("a"));
  EXPECT_TRUE(isUsablePath(" "));
  EXPECT_FALSE(isUsablePath(""));
  EXPECT_FALSE(isUsablePath(std::string("\0", 1)));
  EXPECT_FALSE(isUsablePath(std::string("bulletin\0.ans", 13)));
}

}  // namespace
}  // namespace callroll
