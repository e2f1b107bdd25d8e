// Whoever may write the bulletins' directory cannot make the built program
// write, or copy out, a file anywhere else. A bulletin's links, and those of
// its directories, are followed only when they belong to the runner or to
// root; the damaged list's copy is never reached through a link; the file a
// refused link names keeps every byte. Each case runs as root and as an
// ordinary user, whose victim is one of its own files, which it could write.
// The links the guide shows, made by the runner or by root, still lead to
// the shared list.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "support/board_nodes.h"
#include "support/bytes.h"
#include "support/node_setup.h"
#include "support/program_run.h"

namespace callroll {
namespace {

using namespace testkit;
namespace fs = std::filesystem;

constexpr unsigned kRoot = 0;
constexpr unsigned kBoardUser = 65534;
constexpr unsigned kOtherUser = 65533;
constexpr std::string_view kVictimBytes = "root:x:0:0:root:/root:/bin/bash\n";
const std::string kDamagedList = "typed by the sysop\r\n";
const LineChanges kNodeConfig = {{3, "../CALLERS.ASC"}, {4, "../CALLERS.ANS"}, {13, "N"}};
const LineChanges kNodeCaller = {{10, "NODE CALLER 1"}};

void giveTo(unsigned user, const std::string& path) {
  ASSERT_EQ(0, ::lchown(path.c_str(), user, user)) << path;
}

// The files and directories below root, not the links, whose owners the
// tests choose.
void giveTreeTo(unsigned user, const std::string& root) {
  giveTo(user, root);
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_symlink()) giveTo(user, entry.path());
  }
}

// A link at path to target that belongs to owner.
void linkOf(unsigned owner, const std::string& target, const std::string& path) {
  fs::remove(path);
  fs::create_symlink(target, path);
  giveTo(owner, path);
}

// The log line for a 75 at a link the run does not follow, whatever its
// step: "Error  75at line #" step "  ->(Not following link " path " of
// user " owner ")" CR LF.
::testing::AssertionResult logsRefusedLink(const std::string& log, const std::string& link) {
  const std::string start = "Error  75at line # ";
  const std::string end =
      "  ->(Not following link " + link + " of user " + std::to_string(kOtherUser) + ")\r\n";
  if (log.starts_with(start) && log.ends_with(end) && log.find("\r\n") == log.size() - 2) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "the log holds \"" << log << "\"";
}

class UntrustedLink : public ::testing::TestWithParam<unsigned> {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make another user's links";
    if (setprivPath().empty()) GTEST_SKIP() << "needs setpriv to run as an ordinary user";
    node_ = makeNode(board_, 1);
    ASSERT_TRUE(fillList(node_, 3, kNodeConfig, kNodeCaller));
    elsewhere_.write("passwd", std::string(kVictimBytes));
    ::chmod(elsewhere_.path().c_str(), 0755);
    ::chmod(elsewhere_.file("passwd").c_str(), 0644);
    // An ordinary runner's victim is its own: only the rule keeps it.
    giveTo(runner(), elsewhere_.file("passwd"));
  }

  unsigned runner() const { return GetParam(); }

  // A call by the runner, on a board whose files are the runner's.
  int call() {
    giveTreeTo(runner(), board_.path());
    return callAsItIs();
  }

  int callAsItIs() {
    const ProgramResult result =
        runner() == kRoot ? runProgram(node_) : runProgramAs(runner(), node_);
    return result.exitStatus;
  }

  std::string victim() const { return elsewhere_.file("passwd"); }

  void expectVictimWhole() const {
    EXPECT_TRUE(bytesEqual(std::string(kVictimBytes), elsewhere_.read("passwd")));
    struct stat status {};
    ASSERT_EQ(0, ::stat(victim().c_str(), &status));
    EXPECT_EQ(runner(), status.st_uid);
    EXPECT_EQ(std::vector<std::string>{"passwd"}, elsewhere_.names());
  }

  std::string log() const {
    return board_.exists("CALLROLL.Err") ? board_.read("CALLROLL.Err") : "";
  }

  ScopedTempDir board_;
  ScopedTempDir elsewhere_;
  std::string node_;
};

TEST_P(UntrustedLink, AColourBulletinLinkedByAnotherUserIsNeitherReadNorWritten) {
  linkOf(kOtherUser, victim(), board_.file("CALLERS.ANS"));
  EXPECT_EQ(0, call());
  expectVictimWhole();
  EXPECT_TRUE(logsRefusedLink(log(), "../CALLERS.ANS"));
  // Nothing of the file it names is copied out beside it either.
  EXPECT_FALSE(board_.exists("CALLERS.ANS.damaged"));
  EXPECT_TRUE(fs::is_symlink(board_.file("CALLERS.ANS")));
}

TEST_P(UntrustedLink, APlainBulletinLinkedByAnotherUserIsNotWritten) {
  linkOf(kOtherUser, victim(), board_.file("CALLERS.ASC"));
  EXPECT_EQ(0, call());
  expectVictimWhole();
  EXPECT_TRUE(logsRefusedLink(log(), "../CALLERS.ASC"));
  EXPECT_NE(std::string::npos, board_.read("CALLERS.ANS").find(nodeCaller(1)));
}

TEST_P(UntrustedLink, ABulletinInADirectoryLinkedByAnotherUserIsNotWritten) {
  elsewhere_.write("CALLERS.ANS", std::string(kVictimBytes));
  giveTo(runner(), elsewhere_.file("CALLERS.ANS"));
  linkOf(kOtherUser, elsewhere_.path(), board_.file("pub"));
  writeNode(node_, {{3, "../CALLERS.ASC"}, {4, "../pub/CALLERS.ANS"}, {13, "N"}}, kNodeCaller);
  EXPECT_EQ(0, call());
  EXPECT_TRUE(bytesEqual(std::string(kVictimBytes), elsewhere_.read("CALLERS.ANS")));
  EXPECT_TRUE(logsRefusedLink(log(), "../pub"));
  EXPECT_EQ((std::vector<std::string>{"CALLERS.ANS", "passwd"}), elsewhere_.names())
      << "nothing of the list's own made behind the refused link";
}

// A damaged list is kept at its copy's name, the link there replaced: the
// file it named keeps its bytes, and the caller is on the list.
TEST_P(UntrustedLink, TheDamagedListsCopyReplacesALinkAtItsName) {
  for (const unsigned owner : {runner(), kOtherUser}) {
    board_.write("CALLERS.ANS", kDamagedList);
    linkOf(owner, victim(), board_.file("CALLERS.ANS.damaged"));
    EXPECT_EQ(0, call()) << "a link of user " << owner;
    expectVictimWhole();
    EXPECT_FALSE(fs::is_symlink(board_.file("CALLERS.ANS.damaged")));
    EXPECT_TRUE(bytesEqual(kDamagedList, board_.read("CALLERS.ANS.damaged")));
    EXPECT_TRUE(bothBulletinsList(board_, {nodeCaller(1)}));
    EXPECT_EQ("", log());
  }
}

// The lock file is the program's own: a link at its name is not used, the
// nodes take turns by the fallback lock, and the caller is listed.
TEST_P(UntrustedLink, ALockFileThatIsALinkIsNotWrittenThrough) {
  for (const unsigned owner : {runner(), kOtherUser}) {
    linkOf(owner, victim(), board_.file("CALLERS.ANS.lock"));
    EXPECT_EQ(0, call()) << "a link of user " << owner;
    expectVictimWhole();
    EXPECT_NE(std::string::npos, board_.read("CALLERS.ANS").find(nodeCaller(1)));
    EXPECT_NE(std::string::npos, board_.read("CALLERS.ASC").find(nodeCaller(1)));
  }
}

// The guide's layout: each node reaches the shared list through links that
// the runner or root made, in the bulletin's path and its directory.
TEST_P(UntrustedLink, LinksOfTheRunnerAndOfRootAreFollowed) {
  fs::create_directory(board_.file("shared"));
  writeNode(node_, {{3, "list/CALLERS.ASC"}, {4, "CALLERS.ANS"}, {13, "N"}}, kNodeCaller);
  for (const unsigned owner : {runner(), kRoot}) {
    for (const char* name : {"shared/CALLERS.ANS", "shared/CALLERS.ASC"})
      fs::remove(board_.file(name));
    linkOf(owner, "../shared", node_ + "/list");
    linkOf(owner, "../shared/CALLERS.ANS", node_ + "/CALLERS.ANS");
    EXPECT_EQ(0, call()) << "links of user " << owner;
    EXPECT_TRUE(bothBulletinsList(board_, {nodeCaller(1)}, "shared/"));
    EXPECT_TRUE(fs::is_symlink(node_ + "/CALLERS.ANS"));
    EXPECT_EQ("", log());
  }
}

// A sysop's first try as root leaves the board user's bulletins the board
// user's, with their group and mode, so the board's next call can write them.
TEST_P(UntrustedLink, ARunKeepsTheBulletinsOwnerGroupAndMode) {
  giveTreeTo(kBoardUser, board_.path());
  for (const char* name : {"CALLERS.ANS", "CALLERS.ASC"}) ::chmod(board_.file(name).c_str(), 0640);
  EXPECT_EQ(0, callAsItIs());
  for (const char* name : {"CALLERS.ANS", "CALLERS.ASC"}) {
    struct stat status {};
    ASSERT_EQ(0, ::stat(board_.file(name).c_str(), &status));
    EXPECT_EQ(kBoardUser, status.st_uid) << name;
    EXPECT_EQ(kBoardUser, status.st_gid) << name;
    EXPECT_EQ(0640u, status.st_mode & 07777) << name;
    EXPECT_NE(std::string::npos, board_.read(name).find(nodeCaller(1))) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(Runners, UntrustedLink, ::testing::Values(kRoot, kBoardUser),
                         [](const ::testing::TestParamInfo<unsigned>& info) {
                           return info.param == kRoot ? std::string("AsRoot")
                                                      : std::string("AsBoardUser");
                         });

}  // namespace
}  // namespace callroll
