#include "support/board_nodes.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>

#include "bulletin/bulletin_history.h"
#include "support/bulletin_check.h"
#include "support/node_setup.h"

namespace callroll::testkit {

std::string nodeCaller(int node) { return "NODE CALLER " + std::to_string(node); }

std::string makeNode(const ScopedTempDir& board, int node, const LineChanges& config,
                     const LineChanges& drop) {
  const std::string directory = board.file("node" + std::to_string(node));
  std::filesystem::create_directory(directory);
  LineChanges nodeConfig = {{3, "../CALLERS.ASC"}, {4, "../CALLERS.ANS"}, {6, "50"}, {13, "N"}};
  for (const auto& [line, text] : config) nodeConfig[line] = text;
  LineChanges nodeDrop = {{4, std::to_string(node)}, {10, nodeCaller(node)}};
  for (const auto& [line, text] : drop) nodeDrop[line] = text;
  writeNode(directory, nodeConfig, nodeDrop);
  std::filesystem::create_symlink("../CALLROLL.Err", directory + "/CALLROLL.Err");
  return directory;
}

::testing::AssertionResult bothBulletinsList(const ScopedTempDir& board,
                                             std::vector<std::string> expected,
                                             const std::string& below) {
  std::sort(expected.begin(), expected.end());
  for (const auto& [name, variant] : {std::pair{"CALLERS.ANS", BulletinVariant::Colour},
                                      std::pair{"CALLERS.ASC", BulletinVariant::Plain}}) {
    const std::string bulletin = board.read(below + name);
    if (auto whole = wellFormedBulletin(bulletin, variant); !whole) return whole << " in " << name;
    std::vector<std::string> listed = listedNames(bulletin, variant);
    std::sort(listed.begin(), listed.end());
    if (listed != expected) {
      auto failure = ::testing::AssertionFailure();
      failure << name << " lists " << listed.size() << " of " << expected.size() << " callers;";
      for (const std::string& caller : expected) {
        if (!std::binary_search(listed.begin(), listed.end(), caller)) {
          failure << " missing " << caller << ";";
        }
      }
      return failure;
    }
  }
  return ::testing::AssertionSuccess();
}

bool byteLocked(const std::string& lockPath, off_t byte) {
  const int fd = open(lockPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct flock probe {};
  probe.l_type = F_WRLCK;
  probe.l_whence = SEEK_SET;
  probe.l_start = byte;
  probe.l_len = 1;
  const bool locked = fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
  close(fd);
  return locked;
}

bool holdsTemporaryOf(pid_t pid, const std::string& name) {
  const std::string descriptors = "/proc/" + std::to_string(pid) + "/fd";
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(descriptors, error)) {
    char target[PATH_MAX];
    const ssize_t length = readlink(entry.path().c_str(), target, sizeof target);
    if (length <= 0) continue;
    const std::string file = std::filesystem::path(std::string(target, length)).filename();
    if (file.starts_with("." + name + ".") && file.ends_with(".tmp")) return true;
  }
  return false;
}

}  // namespace callroll::testkit
