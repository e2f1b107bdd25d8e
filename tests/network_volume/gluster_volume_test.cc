// Nodes on two machines sharing their bulletins on a GlusterFS volume, as
// the test bed (tests/support/gluster_bed.sh) gives them: one volume
// mounted twice, each mount with its own client, cache and connection to
// the brick. Run under the bed only; CALLROLL_BED_MOUNT_A and
// CALLROLL_BED_MOUNT_B name the mounts, CALLROLL_BED_BRICK the brick's
// directory.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "bulletin/bulletin_history.h"
#include "core/run_failure.h"
#include "platform/linux/storage/linux_file_system.h"
#include "support/bulletin_check.h"
#include "support/child_process.h"
#include "support/node_setup.h"
#include "support/temp_dir.h"

namespace callroll {
namespace {

using namespace testkit;
namespace fs = std::filesystem;

constexpr int kNodes = 32;
constexpr int kRounds = 5;
// Well past what a round takes (the list lock's 30 s and the commit lock's
// 20 s included): a round that has not ended by then never will, and the
// bed's own limit aborts the volume's connections.
constexpr std::chrono::seconds kRoundLimit{60};

class GlusterVolume : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* a = std::getenv("CALLROLL_BED_MOUNT_A");
    const char* b = std::getenv("CALLROLL_BED_MOUNT_B");
    const char* brick = std::getenv("CALLROLL_BED_BRICK");
    if (a == nullptr || b == nullptr || brick == nullptr) {
      GTEST_SKIP() << "runs under tests/support/gluster_bed.sh";
    }
    mounts_[0] = a;
    mounts_[1] = b;
    brick_ = brick;
  }

  // A directory on the volume as one of the mounts shows it.
  std::string sharedDirectory(int mount, const std::string& name) const {
    return mounts_[mount] + "/" + name;
  }

  // The volume's files as stored. A mount may show a list as it was up to a
  // second before the other mount replaced it, so the outcome is read here.
  std::string stored(const std::string& name) const { return brick_ + "/" + name; }

  std::string mounts_[2];
  std::string brick_;
};

std::string callerName(int node, int round) {
  return "CALLER " + std::to_string(node) + " IN " + std::to_string(round);
}

std::vector<std::string> sortedNames(std::string_view bulletin, BulletinVariant variant) {
  std::vector<std::string> names = listedNames(bulletin, variant);
  std::sort(names.begin(), names.end());
  return names;
}

std::string readWhole(const std::string& path) {
  LinuxFileSystem files;
  std::string bytes;
  EXPECT_EQ(kOk, files.readFile(path, 8 << 20, &bytes)) << path;
  return bytes;
}

// Half of the nodes on each mount, as on two machines; each node's own
// directory (configuration, drop file, error log) on this machine's disk.
TEST_F(GlusterVolume, ThirtyTwoNodesOnTwoMountsForFiveRoundsKeepEveryCaller) {
  ScopedTempDir local;
  fs::create_directory(sharedDirectory(0, "board"));
  std::vector<std::string> nodes;
  for (int node = 1; node <= kNodes; ++node) {
    nodes.push_back(local.file("node" + std::to_string(node)));
    fs::create_directory(nodes.back());
  }

  std::vector<std::string> expected;
  for (int round = 1; round <= kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::vector<std::unique_ptr<ChildProcess>> runs;
    for (int node = 1; node <= kNodes; ++node) {
      const std::string board = sharedDirectory(node % 2, "board");
      writeNode(nodes[node - 1],
                {{3, board + "/CALLERS.ASC"}, {4, board + "/CALLERS.ANS"}, {6, "1000"}, {13, "N"}},
                {{4, std::to_string(node)}, {10, callerName(node, round)}});
      expected.push_back(callerName(node, round));
      runs.push_back(std::make_unique<ChildProcess>(ChildSetup(nodes[node - 1])));
    }
    for (auto& run : runs) ASSERT_EQ(0, run->waitForExit(kRoundLimit));
  }

  const std::string board = stored("board");
  const std::string colour = readWhole(board + "/CALLERS.ANS");
  const std::string plain = readWhole(board + "/CALLERS.ASC");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(expected, sortedNames(colour, BulletinVariant::Colour));
  EXPECT_EQ(expected, sortedNames(plain, BulletinVariant::Plain));
  EXPECT_TRUE(sameCallersInBoth(colour, plain));

  // Nothing left behind: no temporary of a replacement, no entry pending.
  for (const auto& entry : fs::directory_iterator(board)) {
    const std::string name = entry.path().filename().string();
    EXPECT_FALSE(name.ends_with(".tmp")) << name;
    EXPECT_EQ(std::string::npos, name.find(".pending")) << name;
  }
  for (const std::string& node : nodes) {
    EXPECT_FALSE(fs::exists(node + "/CALLROLL.Err"))
        << node << ": " << readWhole(node + "/CALLROLL.Err");
  }
}

// Another machine replaces the list in a loop, each time with a new file
// renamed over it; this machine reads it all the while. A read whose handle
// the replacement made stale (ESTALE) is made again, so every read gives
// one whole version and none fails.
TEST_F(GlusterVolume, AListReplacedThroughTheOtherMountIsReadWhole) {
  const std::string writer = sharedDirectory(1, "replaced");
  const std::string reader = sharedDirectory(0, "replaced");
  fs::create_directory(writer);
  const auto version = [](int number) { return std::string(100 + number % 900, 'x') + "\r\n"; };
  std::set<std::string> versions;
  for (int number = 0; number < 900; ++number) versions.insert(version(number));

  const pid_t other = fork();
  if (other == 0) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(4);
    for (int number = 0; std::chrono::steady_clock::now() < until; ++number) {
      const std::string temporary = writer + "/list.new";
      const std::string bytes = version(number);
      const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
          ::close(fd) != 0 || ::rename(temporary.c_str(), (writer + "/list").c_str()) != 0) {
        _exit(1);
      }
    }
    _exit(0);
  }
  ASSERT_GT(other, 0);

  LinuxFileSystem files;
  int reads = 0;
  std::vector<int> failures;
  for (;;) {
    int status = 0;
    if (::waitpid(other, &status, WNOHANG) == other) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
      break;
    }
    std::string bytes;
    std::unique_ptr<FileVersion> read;
    const int failure = files.readFileVersion(reader + "/list", 1 << 20, &bytes, &read);
    if (failure == kFileNotFound) continue;  // the first version not there yet
    ++reads;
    if (failure != kOk) {
      failures.push_back(failure);
    } else {
      EXPECT_EQ(1U, versions.count(bytes)) << "a read of " << bytes.size() << " bytes";
    }
  }
  EXPECT_GT(reads, 1000);
  EXPECT_EQ(std::vector<int>{}, failures) << "of " << reads << " reads";
}

}  // namespace
}  // namespace callroll
