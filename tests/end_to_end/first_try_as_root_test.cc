// A sysop's first try of the door as root leaves the list's files root's:
// the bulletins and the lock file, mode 0644, in a board directory that the
// board's own user owns. The board's runs, as that user, still list every
// caller: they replace root's bulletins (the directory lets them), take
// their turns in a lock file of their own beside root's, and commit over
// root's version under a lock that all of them take.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/board_nodes.h"
#include "support/program_run.h"
#include "support/temp_dir.h"

namespace callroll {
namespace {

using namespace testkit;
namespace fs = std::filesystem;

constexpr unsigned kBoardUser = 65534;

void giveTreeTo(unsigned user, const std::string& root) {
  ASSERT_EQ(0, ::lchown(root.c_str(), user, user));
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    ASSERT_EQ(0, ::lchown(entry.path().c_str(), user, user)) << entry.path();
  }
}

unsigned ownerOf(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 ? status.st_uid : ~0u;
}

TEST(FirstTryAsRoot, TheBoardsOwnRunsStillListEveryCaller) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to try the door as root";
  if (setprivPath().empty()) GTEST_SKIP() << "needs setpriv to run as the board's user";
  ScopedTempDir board;
  std::vector<std::string> expected;
  std::vector<std::string> nodes;
  for (int node = 1; node <= 4; ++node) {
    nodes.push_back(makeNode(board, node));
    expected.push_back(nodeCaller(node));
  }
  giveTreeTo(kBoardUser, board.path());

  ASSERT_EQ(0, runProgram(nodes[0]).exitStatus);
  ASSERT_EQ(0u, ownerOf(board.file("CALLERS.ANS"))) << "the try as root left root's list";
  ASSERT_EQ(0u, ownerOf(board.file("CALLERS.ANS.lock")));
  for (std::size_t node = 1; node < nodes.size(); ++node) {
    EXPECT_EQ(0, runProgramAs(kBoardUser, nodes[node]).exitStatus);
  }

  EXPECT_TRUE(bothBulletinsList(board, expected));
  EXPECT_EQ(kBoardUser, ownerOf(board.file("CALLERS.ANS")));
  EXPECT_EQ(kBoardUser, ownerOf(board.file("CALLERS.ASC")));
  EXPECT_EQ("Error  75at line # 500  ->(Could not use the list's lock file)\r\n",
            board.read("CALLROLL.Err"))
      << "the first run to take its turns otherwise tells of root's lock file, and of nothing else";
}

}  // namespace
}  // namespace callroll
