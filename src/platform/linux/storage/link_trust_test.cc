// The links a run follows to a bulletin, and the program's own files beside
// it, on real directories: a link is followed only when it belongs to the
// runner or to root, at the path's end and in its directories alike; the
// file a refused link names keeps its bytes; the own files are never
// reached through a link; a replacement keeps the old file's owner.
//
// Links of another user are made as root (lchown); those tests are skipped
// elsewhere.

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/run_failure.h"
#include "platform/linux/storage/linux_file_system.h"
#include "platform/linux/storage/symbolic_links.h"
#include "support/in_child.h"
#include "support/temp_dir.h"

namespace callroll {
namespace {

using callroll::testkit::inChild;
using callroll::testkit::ScopedTempDir;
namespace fs = std::filesystem;

constexpr unsigned kOtherUser = 65533;
constexpr unsigned kBoardUser = 65534;
// A copy of a password file, the kind of file a link would be aimed at.
constexpr std::string_view kVictimBytes = "root:x:0:0:root:/root:/bin/bash\n";

void writeFile(const std::string& path, std::string_view bytes, mode_t mode = 0644) {
  std::ofstream(path, std::ios::binary) << bytes;
  ::chmod(path.c_str(), mode);
}

std::string readFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

struct stat statusOf(const std::string& path) {
  struct stat status {};
  ::lstat(path.c_str(), &status);
  return status;
}

// A link at path to target that belongs to owner.
void linkOf(unsigned owner, const std::string& target, const std::string& path) {
  fs::create_symlink(target, path);
  ASSERT_EQ(0, ::lchown(path.c_str(), owner, owner)) << path;
}

class LinkTrust : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(board.file("store"));
    writeFile(board.file("store/list.ans"), "the list\r\n");
    writeFile(elsewhere.file("passwd"), kVictimBytes);
  }

  // What followLinks makes of path, in the board: the target's path, or
  // "refused <link> <owner>", or "error <errno>".
  std::string followed(const std::string& path) {
    LinkTarget target;
    RefusedLink refused;
    if (const int error = followLinks(board.file(path), &target, &refused)) {
      if (refused.path.empty()) return "error " + std::to_string(error);
      return "refused " + refused.path.substr(board.path().size() + 1) + " " +
             std::to_string(refused.owner);
    }
    return target.path.substr(board.path().size() + 1) + (target.exists ? "" : " (missing)");
  }

  void expectVictimWhole() const {
    EXPECT_EQ(kVictimBytes, readFile(elsewhere.file("passwd")));
    EXPECT_EQ(0u, statusOf(elsewhere.file("passwd")).st_uid);
  }

  ScopedTempDir board;
  ScopedTempDir elsewhere;
  LinuxFileSystem files;
};

// Links of the runner's own, in every place of a path: followed part by
// part, as the kernel would, to the same file.
TEST_F(LinkTrust, OwnLinksAreFollowedWhereverTheyStand) {
  fs::create_symlink("store", board.file("linked-dir"));
  fs::create_symlink("store/list.ans", board.file("list-link"));
  fs::create_symlink("list-link", board.file("chain"));
  fs::create_symlink("../list-link", board.file("store/up"));
  fs::create_symlink(board.file("linked-dir"), board.file("absolute-dir"));
  fs::create_symlink("loop-b", board.file("loop-a"));
  fs::create_symlink("loop-a", board.file("loop-b"));
  const struct {
    const char* path;
    std::string expected;
  } rows[] = {
      {"store/list.ans", "store/list.ans"},
      {"./store/list.ans", "./store/list.ans"},
      {"list-link", "store/list.ans"},
      {"chain", "store/list.ans"},
      {"linked-dir/list.ans", "store/list.ans"},
      {"linked-dir/up", "store/../store/list.ans"},
      {"absolute-dir/list.ans", "store/list.ans"},
      {"linked-dir/new.ans", "store/new.ans (missing)"},
      {"missing-dir/new.ans", "missing-dir/new.ans (missing)"},
      {"loop-a", "error " + std::to_string(ELOOP)},
  };
  for (const auto& row : rows) EXPECT_EQ(row.expected, followed(row.path)) << row.path;
}

// A bare name, looked at in the working directory, comes to what the same
// name reached by its directory's path does: the file, a link's target, a
// missing name, a loop, another user's link refused.
TEST_F(LinkTrust, ABareNameIsFollowedAsThePathToIt) {
  fs::create_symlink("store/list.ans", board.file("list-link"));
  fs::create_symlink("list-link", board.file("chain"));
  fs::create_symlink("loop-b", board.file("loop-a"));
  fs::create_symlink("loop-a", board.file("loop-b"));
  writeFile(board.file("plain.asc"), "plain\r\n");
  std::vector<std::string> names = {"plain.asc", "store",  "list-link", "chain",
                                    "missing",   "loop-a", ".",         ".."};
  if (::geteuid() == 0) {
    linkOf(kOtherUser, "store/list.ans", board.file("their-link"));
    names.emplace_back("their-link");
  }
  // What followLinks makes of path: its answer, the refused link's name,
  // whether the file is there and its inode, and its path.
  const auto outcome = [](const std::string& path) {
    LinkTarget target;
    RefusedLink refused;
    const int error = followLinks(path, &target, &refused);
    return std::to_string(error) + " " + fs::path(refused.path).filename().string() + " " +
           (target.exists ? std::to_string(target.status.st_ino) : "-") + " " + target.path;
  };
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    std::string byPath = outcome(board.file(name));
    const std::string prefix = board.path() + "/";
    if (const std::size_t at = byPath.find(prefix); at != std::string::npos)
      byPath.erase(at, prefix.size());
    const int same = inChild([&] {
      if (::chdir(board.path().c_str()) != 0) return 2;
      return outcome(name) == byPath ? 0 : 1;
    });
    EXPECT_EQ(0, same) << "by its path: " << byPath;
  }
}

TEST_F(LinkTrust, AnotherUsersLinkIsNamedWhereverItStands) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a link to another user";
  linkOf(kOtherUser, "store/list.ans", board.file("their-link"));
  linkOf(kOtherUser, "store", board.file("their-dir"));
  linkOf(0, "their-link", board.file("root-to-theirs"));
  fs::create_symlink("../their-link", board.file("store/up-to-theirs"));
  linkOf(0, "store", board.file("root-dir"));
  const std::string refused = " " + std::to_string(kOtherUser);
  const struct {
    const char* path;
    std::string expected;
  } rows[] = {
      {"their-link", "refused their-link" + refused},
      {"their-dir/list.ans", "refused their-dir" + refused},
      {"their-dir/new.ans", "refused their-dir" + refused},
      {"root-to-theirs", "refused their-link" + refused},
      {"root-dir/up-to-theirs", "refused store/../their-link" + refused},
      {"root-dir/list.ans", "store/list.ans"},
  };
  for (const auto& row : rows) EXPECT_EQ(row.expected, followed(row.path)) << row.path;
}

// A run as an ordinary user follows its own links and root's, and no one
// else's, though it may read and write what they lead to.
TEST_F(LinkTrust, AnOrdinaryRunnerFollowsItsOwnLinksAndRootsOnly) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
  linkOf(kBoardUser, "store/list.ans", board.file("mine"));
  linkOf(0, "store/list.ans", board.file("roots"));
  linkOf(kOtherUser, "store/list.ans", board.file("theirs"));
  ::chmod(board.path().c_str(), 0755);
  const int answers = inChild([&] {
    if (::setgid(kBoardUser) != 0 || ::setuid(kBoardUser) != 0) return 255;
    LinkTarget target;
    return (followLinks(board.file("mine"), &target) == 0 ? 1 : 0) |
           (followLinks(board.file("roots"), &target) == 0 ? 2 : 0) |
           (followLinks(board.file("theirs"), &target) == EACCES ? 4 : 0);
  });
  EXPECT_EQ(7, answers);
}

// Nothing goes through another user's link, to a file of root's: not a
// replacement, a checked or prepared one, nor a read that would copy it
// out; the log can name the link.
TEST_F(LinkTrust, NothingReadsOrWritesThroughAnotherUsersLink) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a link to another user";
  linkOf(kOtherUser, elsewhere.file("passwd"), board.file("list.ans"));
  linkOf(kOtherUser, elsewhere.path(), board.file("linked-dir"));
  for (const std::string name : {"list.ans", "linked-dir/passwd"}) {
    const std::string path = board.file(name);
    EXPECT_EQ(kPathFileAccessError, files.replaceFile(path, "written through")) << name;
    std::string read;
    std::unique_ptr<FileVersion> version;
    EXPECT_EQ(kPathFileAccessError, files.readFileVersion(path, 4096, &read, &version)) << name;
    EXPECT_EQ("", read);
    std::unique_ptr<PreparedReplacement> prepared;
    EXPECT_EQ(kPathFileAccessError,
              files.prepareReplacementWith(
                  path, [](ByteSink& out) { out.append("ahead"); }, &prepared))
        << name;
    const RefusedLink refused = files.refusedLinkOn(path);
    EXPECT_EQ(board.file(name.substr(0, name.find('/'))), refused.path);
    EXPECT_EQ(kOtherUser, refused.owner);
    expectVictimWhole();
  }
  EXPECT_EQ((std::vector<std::string>{"linked-dir", "list.ans", "store"}), board.names());
  EXPECT_EQ(std::vector<std::string>{"passwd"}, elsewhere.names());
  EXPECT_EQ("", files.refusedLinkOn(board.file("store/list.ans")).path);
}

// As an ordinary user the victim is one of the runner's own files, which
// it could write: only the rule keeps it.
TEST_F(LinkTrust, AnOrdinaryRunnersFilesAreNotReachedThroughAnotherUsersLink) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
  ::chmod(board.path().c_str(), 0777);
  ::chmod(elsewhere.path().c_str(), 0755);
  ASSERT_EQ(0, ::chown(elsewhere.file("passwd").c_str(), kBoardUser, kBoardUser));
  linkOf(kOtherUser, elsewhere.file("passwd"), board.file("list.ans"));
  const int answer = inChild([&] {
    if (::setgid(kBoardUser) != 0 || ::setuid(kBoardUser) != 0) return 255;
    return files.replaceFile(board.file("list.ans"), "written through");
  });
  EXPECT_EQ(kPathFileAccessError, answer);
  EXPECT_EQ(kVictimBytes, readFile(elsewhere.file("passwd")));
}

// The program's own file (the damaged list's copy) gets the new file at its
// name, whatever stands there: a link, trusted or not, is replaced and the
// file it named keeps its bytes; a FIFO is not written to, so nothing waits.
TEST_F(LinkTrust, AnOwnFileIsNeverReachedThroughALink) {
  fs::create_symlink(elsewhere.file("passwd"), board.file("own-link"));
  ASSERT_EQ(0, ::mkfifo(board.file("own-fifo").c_str(), 0644));
  writeFile(board.file("own-file"), "old copy", 0640);
  fs::create_directory(board.file("own-directory"));
  fs::create_symlink("store", board.file("linked-dir"));
  const struct {
    const char* name;
    int expected;
    mode_t mode;
  } rows[] = {
      {"own-link", kOk, 0644},           {"own-fifo", kOk, 0644},
      {"own-file", kOk, 0640},           {"own-new", kOk, 0644},
      {"linked-dir/own-new", kOk, 0644}, {"own-directory", kPathFileAccessError, 0},
  };
  const mode_t mask = ::umask(022);
  for (const auto& row : rows) {
    EXPECT_EQ(row.expected, files.replaceOwnFile(board.file(row.name), "the copy")) << row.name;
    if (row.expected != kOk) continue;
    const struct stat status = statusOf(board.file(row.name));
    EXPECT_TRUE(S_ISREG(status.st_mode)) << row.name;
    EXPECT_EQ(row.mode, status.st_mode & 07777) << row.name;
    EXPECT_EQ("the copy", readFile(board.file(row.name))) << row.name;
  }
  ::umask(mask);
  EXPECT_EQ("the copy", readFile(board.file("store/own-new")));
  EXPECT_EQ(kVictimBytes, readFile(elsewhere.file("passwd")));
}

TEST_F(LinkTrust, AnOwnFileInAnotherUsersLinkedDirectoryIsNotWritten) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a link to another user";
  linkOf(kOtherUser, elsewhere.path(), board.file("linked-dir"));
  EXPECT_EQ(kPathFileAccessError, files.replaceOwnFile(board.file("linked-dir/passwd"), "copy"));
  expectVictimWhole();
}

// A sysop's first try as root over the board user's bulletins leaves them
// the board user's, with their group and mode.
TEST_F(LinkTrust, AReplacementAsRootKeepsTheOwnerGroupAndMode) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a file to another user";
  const std::string bulletin = board.file("store/list.ans");
  ASSERT_EQ(0, ::chown(bulletin.c_str(), kBoardUser, kOtherUser));
  ::chmod(bulletin.c_str(), 0640);
  ASSERT_EQ(kOk, files.replaceFile(bulletin, "new list"));
  const struct stat replaced = statusOf(bulletin);
  EXPECT_EQ(kBoardUser, replaced.st_uid);
  EXPECT_EQ(kOtherUser, replaced.st_gid);
  EXPECT_EQ(0640u, replaced.st_mode & 07777);
  EXPECT_EQ("new list", readFile(bulletin));
}

// An ordinary runner keeps the group of a shared bulletin where it is one
// of the group's members, so the other nodes' users may still write it.
TEST_F(LinkTrust, AnOrdinaryReplacementKeepsTheSharedGroup) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
  constexpr gid_t kSharedGroup = 65532;
  constexpr gid_t kOwnGroup = kBoardUser;
  ::chmod(board.path().c_str(), 0777);
  ::chmod(board.file("store").c_str(), 0777);
  const std::string bulletin = board.file("store/list.ans");
  ASSERT_EQ(0, ::chown(bulletin.c_str(), kOtherUser, kSharedGroup));
  ::chmod(bulletin.c_str(), 0664);
  const int answer = inChild([&] {
    const gid_t groups[] = {kOwnGroup, kSharedGroup};
    if (::setgroups(2, groups) != 0 || ::setgid(kOwnGroup) != 0 || ::setuid(kBoardUser) != 0) {
      return 255;
    }
    return files.replaceFile(bulletin, "new list");
  });
  ASSERT_EQ(kOk, answer);
  const struct stat replaced = statusOf(bulletin);
  EXPECT_EQ(kBoardUser, replaced.st_uid);
  EXPECT_EQ(kSharedGroup, replaced.st_gid);
  EXPECT_EQ(0664u, replaced.st_mode & 07777);
}

}  // namespace
}  // namespace callroll
