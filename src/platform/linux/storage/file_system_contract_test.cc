// The contract of file_system.h, held by the in-memory fake that the run's
// tests use and by the Linux file system in a fresh directory alike: the
// same operations give the same answers and leave the same files, so that
// the run's tests cannot pass against a fake that has drifted.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <new>
#include <string>

#include "core/run_failure.h"
#include "fakes/fake_platform.h"
#include "platform/linux/storage/linux_file_system.h"
#include "support/bytes.h"
#include "support/temp_dir.h"

namespace callroll {
namespace {

using std::chrono::milliseconds;

// The fake, with its paths as given: the current directory is always there.
struct FakeFiles {
  testkit::FakeFileSystem files;

  std::string path(const std::string& name) const { return name; }
  void makeDirectory(const std::string& name) { files.directories.insert(name); }
  // What another node, or an editor, does to the file meanwhile.
  void replaceAsAnotherNode(const std::string& name, const std::string& bytes) {
    files.putFile(name, bytes);
  }
  void editInPlace(const std::string& name, const std::string& bytes) {
    files.putFile(name, files.files[name] + bytes);
  }
  void remove(const std::string& name) { files.files.erase(name); }
};

// The Linux file system in a directory of the test's own.
struct LinuxFiles {
  testkit::ScopedTempDir dir;
  LinuxFileSystem files;

  std::string path(const std::string& name) const { return dir.file(name); }
  void makeDirectory(const std::string& name) { std::filesystem::create_directory(dir.file(name)); }
  void replaceAsAnotherNode(const std::string& name, const std::string& bytes) {
    LinuxFileSystem otherNode;
    ASSERT_EQ(kOk, otherNode.replaceFile(dir.file(name), bytes));
  }
  void editInPlace(const std::string& name, const std::string& bytes) {
    const int fd = ::open(dir.file(name).c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(static_cast<ssize_t>(bytes.size()), ::write(fd, bytes.data(), bytes.size()));
    ::close(fd);
  }
  void remove(const std::string& name) { std::filesystem::remove(dir.file(name)); }
};

template <typename Files>
class FileSystemContract : public ::testing::Test {
 protected:
  std::string path(const std::string& name) const { return subject.path(name); }
  FileSystem& files() { return subject.files; }
  // The file's bytes, or "(none)" when it cannot be read.
  std::string contentOf(const std::string& name) {
    std::string bytes;
    return files().readFile(path(name), 1 << 20, &bytes) == kOk ? bytes : "(none)";
  }
  std::unique_ptr<FileVersion> versionRead(const std::string& name) {
    std::string bytes;
    std::unique_ptr<FileVersion> version;
    (void)files().readFileVersion(path(name), 1 << 20, &bytes, &version);
    return version;
  }
  // A checked replacement of name watching watched: its answer, and whether
  // it wrote (*written is then the version it put in place).
  int replaceIfCurrent(const std::string& name, const std::string& watched,
                       const FileVersion& expected, std::unique_ptr<FileVersion>* written) {
    return files().replaceFileIfCurrent(path(name), "new " + name, path(watched), expected,
                                        written);
  }

  Files subject;
};

using Implementations = ::testing::Types<FakeFiles, LinuxFiles>;
TYPED_TEST_SUITE(FileSystemContract, Implementations);

// Paths that no file lies at, or that cannot be a file's, read and written.
TYPED_TEST(FileSystemContract, EveryOperationAnswersAPathAlike) {
  this->subject.makeDirectory("sub");
  ASSERT_EQ(kOk, this->files().replaceFile(this->path("file"), "a file"));
  const struct {
    std::string path;
    int read;        // readFile and readFileVersion
    bool versioned;  // readFileVersion gives a version all the same
    int replace;     // replaceFile, appendLogLine and a checked replacement
  } rows[] = {
      {this->path("missing"), kFileNotFound, true, kOk},
      {this->path("sub/missing"), kFileNotFound, true, kOk},
      {this->path("no/missing"), kPathNotFound, true, kPathNotFound},
      {this->path("file/missing"), kPathNotFound, true, kPathNotFound},
      {this->path("sub"), kPathFileAccessError, false, kPathFileAccessError},
      {"", kBadFileName, false, kBadFileName},
      {this->path(std::string("nul\0", 4)), kBadFileName, false, kBadFileName},
  };
  const auto missing = this->versionRead("never");
  ASSERT_NE(nullptr, missing);
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.path));
    std::string bytes = "stale";
    EXPECT_EQ(row.read, this->files().readFile(row.path, 100, &bytes));
    EXPECT_EQ("", bytes);
    bytes = "stale";
    std::unique_ptr<FileVersion> version;
    EXPECT_EQ(row.read, this->files().readFileVersion(row.path, 100, &bytes, &version));
    EXPECT_EQ(row.versioned, version != nullptr);
    EXPECT_EQ("", bytes);
    for (int pass = 0; pass < 2; ++pass) {
      // Twice: a path that can be written is then replaced and appended to.
      EXPECT_EQ(row.replace, this->files().replaceFile(row.path, "replaced"));
      EXPECT_EQ(row.replace, this->files().appendLogLine(row.path, "+line\r\n"));
      std::unique_ptr<FileVersion> written = this->versionRead("never");
      EXPECT_EQ(row.replace, this->files().replaceFileIfCurrent(
                                 row.path, "checked", this->path("never"), *missing, &written));
      EXPECT_EQ(row.replace == kOk, written != nullptr);
    }
    if (row.replace == kOk) {
      EXPECT_EQ(kOk, this->files().readFile(row.path, 100, &bytes));
      EXPECT_EQ("checked", bytes);
    }
  }
  EXPECT_EQ("a file", this->contentOf("file"));
}

TYPED_TEST(FileSystemContract, AReadGivesWhatWasWrittenUpToItsLimit) {
  const std::string bytes = "head\r\n" + testkit::byte(0) + testkit::byte(26) + testkit::byte(255);
  ASSERT_EQ(kOk, this->files().replaceFileWith(this->path("file"), [&](ByteSink& sink) {
    sink.append(bytes.substr(0, 3));
    sink.append(bytes.substr(3));
  }));
  for (const std::size_t limit : {std::size_t{0}, std::size_t{4}, bytes.size(), std::size_t{100}}) {
    std::string read;
    EXPECT_EQ(kOk, this->files().readFile(this->path("file"), limit, &read));
    EXPECT_TRUE(testkit::bytesEqual(bytes.substr(0, limit), read)) << limit;
  }
}

TYPED_TEST(FileSystemContract, ContentThatCannotBeMadeIsOutOfMemoryAndLeavesTheOldFile) {
  ASSERT_EQ(kOk, this->files().replaceFile(this->path("file"), "old"));
  const auto version = this->versionRead("file");
  const ContentWriter failing = [](ByteSink& sink) {
    sink.append("part");
    throw std::bad_alloc();
  };
  EXPECT_EQ(kOutOfMemory, this->files().replaceFileWith(this->path("file"), failing));
  std::unique_ptr<FileVersion> written;
  EXPECT_EQ(kOutOfMemory, this->files().replaceFileIfCurrentWith(
                              this->path("file"), failing, this->path("file"), *version, &written));
  EXPECT_EQ(nullptr, written);
  EXPECT_EQ("old", this->contentOf("file"));
  EXPECT_EQ(kOk, this->replaceIfCurrent("file", "file", *version, &written))
      << "a failed replacement leaves the version in place";
}

// A checked replacement goes in over the version it expects and over no
// other; what it wrote is what the next one expects.
TYPED_TEST(FileSystemContract, ACheckedReplacementGoesInOnlyOverTheVersionItExpects) {
  auto& subject = this->subject;
  const struct {
    const char* name;
    bool present;  // the list is there when it is read
    std::function<void()> meanwhile;
    bool replaced;
  } rows[] = {
      {"nothing", true, [] {}, true},
      {"nothing, and still missing", false, [] {}, true},
      {"another node's replacement", true, [&] { subject.replaceAsAnotherNode("list", "o"); },
       false},
      {"another node's first list", false, [&] { subject.replaceAsAnotherNode("list", "o"); },
       false},
      {"an edit in place", true, [&] { subject.editInPlace("list", " edited"); }, false},
      {"a removal", true, [&] { subject.remove("list"); }, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    subject.remove("list");
    subject.remove("plain");
    ASSERT_EQ(kOk, this->files().replaceFile(this->path("plain"), "old plain"));
    if (row.present) {
      ASSERT_EQ(kOk, this->files().replaceFile(this->path("list"), "read"));
    }
    const auto read = this->versionRead("list");
    ASSERT_NE(nullptr, read);
    row.meanwhile();
    const std::string before = this->contentOf("list");
    std::unique_ptr<FileVersion> plainWritten;
    EXPECT_EQ(kOk, this->replaceIfCurrent("plain", "list", *read, &plainWritten));
    EXPECT_EQ(row.replaced, plainWritten != nullptr);
    EXPECT_EQ(row.replaced ? "new plain" : "old plain", this->contentOf("plain"));
    std::unique_ptr<FileVersion> written;
    EXPECT_EQ(kOk, this->replaceIfCurrent("list", "list", *read, &written));
    EXPECT_EQ(row.replaced, written != nullptr);
    EXPECT_EQ(row.replaced ? "new list" : before, this->contentOf("list"));
    if (!row.replaced) continue;
    EXPECT_EQ(kOk, this->replaceIfCurrent("plain", "list", *written, &plainWritten));
    EXPECT_NE(nullptr, plainWritten) << "what was written is the version in place";
    EXPECT_EQ(kOk, this->replaceIfCurrent("list", "list", *read, &written));
    EXPECT_EQ(nullptr, written) << "the version read is no longer in place";
  }
}

// A checked replacement that fails leaves the file and the version in place.
TYPED_TEST(FileSystemContract, AFailedCheckedReplacementLeavesTheVersionInPlace) {
  ASSERT_EQ(kOk, this->files().replaceFile(this->path("list"), "read"));
  const auto read = this->versionRead("list");
  std::unique_ptr<FileVersion> written = this->versionRead("list");
  EXPECT_EQ(kPathNotFound, this->replaceIfCurrent("no/plain", "list", *read, &written));
  EXPECT_EQ(nullptr, written);
  EXPECT_EQ(kBadFileName,
            this->files().replaceFileIfCurrent(this->path("plain"), "x", "", *read, &written));
  EXPECT_EQ("(none)", this->contentOf("plain"));
  EXPECT_EQ(kOk, this->replaceIfCurrent("list", "list", *read, &written));
  EXPECT_NE(nullptr, written);
}

// A line goes over the first end-of-file mark in the last 128 bytes, or to the end.
TYPED_TEST(FileSystemContract, ALogLineGoesOverTheFirstEndOfFileMarkNearTheEnd) {
  const std::string mark = testkit::byte(26);
  const std::string line = "Error  57at line # 500  ->\r\n";
  const std::string early = "early" + mark + std::string(128, 'x');
  const struct {
    const char* name;
    const char* before;  // nullptr: no log yet
    std::string kept;    // what stays of it under the new line
  } rows[] = {
      {"no log", nullptr, ""},
      {"an empty log", "", ""},
      {"lines", "one\r\ntwo\r\n", "one\r\ntwo\r\n"},
      {"a mark at the end", "one\r\n\x1a", "one\r\n"},
      {"two marks and bytes after them", "one\r\n\x1ajunk\x1amore", "one\r\n"},
      {"a mark before the last 128 bytes", nullptr, early},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    this->subject.remove("CALLROLL.Err");
    const std::string before = row.before != nullptr ? row.before : row.kept;
    if (row.before != nullptr || !row.kept.empty()) {
      ASSERT_EQ(kOk, this->files().replaceFile(this->path("CALLROLL.Err"), before));
    }
    EXPECT_EQ(kOk, this->files().appendLogLine(this->path("CALLROLL.Err"), line));
    EXPECT_TRUE(testkit::bytesEqual(row.kept + line, this->contentOf("CALLROLL.Err")));
  }
}

TYPED_TEST(FileSystemContract, AListLockHeldIsNotHadAgainUntilGivenUp) {
  auto lock = this->files().lockList(this->path("list"), milliseconds(0));
  ASSERT_NE(nullptr, lock);
  EXPECT_EQ(nullptr, this->files().lockList(this->path("list"), milliseconds(20)));
  EXPECT_NE(nullptr, this->files().lockList(this->path("other"), milliseconds(0)));
  lock.reset();
  EXPECT_NE(nullptr, this->files().lockList(this->path("list"), milliseconds(0)));
  EXPECT_EQ(nullptr, this->files().lockList(this->path("no/list"), milliseconds(0)));
  EXPECT_EQ(nullptr, this->files().lockList("", milliseconds(0)));
}

}  // namespace
}  // namespace callroll
