// Twenty nodes of one board run the built program at the same moment on the
// same bulletins, each in its own node directory with its own DOOR.SYS: no
// caller is lost, both bulletins come out whole, and nothing is left behind
// but the list's lock file.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <vector>

#include "support/bulletin_check.h"
#include "support/child_process.h"
#include "support/node_setup.h"
#include "support/program_run.h"

namespace callroll {
namespace {

using namespace testkit;

constexpr int kNodes = 20;

std::string callerName(int node) { return "NODE CALLER " + std::to_string(node); }

std::set<std::string> namesIn(const std::string& directory) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// Holds the list's lock the way a node does, so that every run started
// meanwhile waits for it and all of them then contend at once.
class HeldListLock {
 public:
  explicit HeldListLock(const std::string& path)
      : fd_(open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666)) {
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    held_ = fd_ >= 0 && fcntl(fd_, F_SETLK, &whole) == 0;
  }
  ~HeldListLock() { release(); }
  HeldListLock(const HeldListLock&) = delete;
  HeldListLock& operator=(const HeldListLock&) = delete;

  bool held() const { return held_; }
  void release() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
  bool held_ = false;
};

TEST(MultiNode, TwentyNodesAtOnceAllGetOnTheListAndLeaveBothBulletinsWhole) {
  ScopedTempDir board;
  std::vector<std::string> nodes;
  for (int node = 1; node <= kNodes; ++node) {
    const std::string directory = board.file("node" + std::to_string(node));
    std::filesystem::create_directory(directory);
    writeNode(directory,
              {{3, "../CALLERS.ASC"}, {4, "../CALLERS.ANS"}, {6, "50"}, {13, "N"}},
              {{4, std::to_string(node)}, {10, callerName(node)}});
    // One error log for the board, as the nodes would share it.
    ASSERT_EQ(0, symlink("../CALLROLL.Err", (directory + "/CALLROLL.Err").c_str()));
    nodes.push_back(directory);
  }

  HeldListLock lock(board.file("CALLERS.ANS.lock"));
  ASSERT_TRUE(lock.held());
  std::vector<std::unique_ptr<ChildProcess>> runs;
  for (const std::string& node : nodes) {
    runs.push_back(std::make_unique<ChildProcess>(ChildSetup(node)));
  }
  lock.release();
  for (auto& run : runs) EXPECT_EQ(0, run->waitForExit());

  const std::string colour = board.read("CALLERS.ANS");
  const std::string plain = board.read("CALLERS.ASC");
  ASSERT_TRUE(wellFormedBulletin(colour, BulletinVariant::Colour));
  ASSERT_TRUE(wellFormedBulletin(plain, BulletinVariant::Plain));
  std::vector<std::string> expected;
  for (int node = 1; node <= kNodes; ++node) expected.push_back(callerName(node));
  std::sort(expected.begin(), expected.end());
  // Nobody is shown the list, so each node holds the lock over both bulletins.
  for (const auto& [bulletin, variant] : {std::pair{colour, BulletinVariant::Colour},
                                          std::pair{plain, BulletinVariant::Plain}}) {
    std::vector<std::string> listed = listedNames(bulletin, variant);
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(expected, listed);
  }

  std::set<std::string> boardFiles = {"CALLERS.ANS", "CALLERS.ASC", "CALLERS.ANS.lock"};
  for (int node = 1; node <= kNodes; ++node) boardFiles.insert("node" + std::to_string(node));
  EXPECT_EQ(boardFiles, namesIn(board.path()));
  const std::set<std::string> nodeFiles = {"callroll.cfg", "DOOR.SYS", "CALLROLL.Err"};
  for (const std::string& node : nodes) EXPECT_EQ(nodeFiles, namesIn(node)) << node;
}

}  // namespace
}  // namespace callroll
