// Nodes that reach one shared list by different names: through symbolic
// links to the shared bulletins, through links into a linked directory,
// through a linked directory in the configured path, and by relative and
// absolute paths, all calling at once. They take turns on the one list, so
// every caller is in both bulletins; the list starts with no bulletins at
// all, so the first calls go through links to files not made yet.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/board_nodes.h"
#include "support/child_process.h"
#include "support/node_setup.h"

namespace callroll {
namespace {

using namespace testkit;
namespace fs = std::filesystem;

constexpr int kNodesOfEachKind = 3;
constexpr int kRounds = 8;

// How a node names the shared bulletins: the configured paths, and the
// links the node directory holds.
struct NodeKind {
  const char* name;
  // The colour bulletin's path in the configuration; the plain one's is the
  // same with ".ASC" for ".ANS". "@" stands for the board's absolute path.
  std::string colourPath;
  // Links made in the node's directory: name, target.
  std::vector<std::pair<std::string, std::string>> links;
};

std::vector<NodeKind> nodeKinds(const std::string& board) {
  return {
      {"links to the shared pair",
       "CALLERS.ANS",
       {{"CALLERS.ANS", "../shared/CALLERS.ANS"}, {"CALLERS.ASC", "../shared/CALLERS.ASC"}}},
      {"links into a linked directory",
       "CALLERS.ANS",
       {{"CALLERS.ANS", "../shared-link/CALLERS.ANS"},
        {"CALLERS.ASC", "../shared-link/CALLERS.ASC"}}},
      {"a linked directory in the path", "list/CALLERS.ANS", {{"list", "../shared"}}},
      {"a relative path", "../shared/CALLERS.ANS", {}},
      {"an absolute path", board + "/shared/CALLERS.ANS", {}},
  };
}

std::string plainPathOf(std::string colourPath) {
  return colourPath.replace(colourPath.size() - 3, 3, "ASC");
}

std::string callerName(int node, int round) {
  return "CALLER " + std::to_string(node) + " IN " + std::to_string(round);
}

TEST(SharedList, NodesNamingOneListByDifferentPathsKeepEveryCaller) {
  ScopedTempDir board;
  fs::create_directory(board.file("shared"));
  fs::create_directory_symlink("shared", board.file("shared-link"));

  struct Node {
    std::string directory;
    LineChanges config;
  };
  std::vector<Node> nodes;
  for (const NodeKind& kind : nodeKinds(board.path())) {
    for (int copy = 0; copy < kNodesOfEachKind; ++copy) {
      const std::string directory = board.file("node" + std::to_string(nodes.size() + 1));
      fs::create_directory(directory);
      for (const auto& [name, target] : kind.links)
        fs::create_symlink(target, directory + "/" + name);
      fs::create_symlink("../CALLROLL.Err", directory + "/CALLROLL.Err");
      nodes.push_back(
          {directory,
           {{3, plainPathOf(kind.colourPath)}, {4, kind.colourPath}, {6, "1000"}, {13, "N"}}});
    }
  }

  std::vector<std::string> expected;
  for (int round = 1; round <= kRounds; ++round) {
    std::vector<std::unique_ptr<ChildProcess>> runs;
    for (std::size_t index = 0; index < nodes.size(); ++index) {
      const int node = static_cast<int>(index) + 1;
      writeNode(nodes[index].directory, nodes[index].config,
                {{4, std::to_string(node)}, {10, callerName(node, round)}});
      expected.push_back(callerName(node, round));
      runs.push_back(std::make_unique<ChildProcess>(ChildSetup(nodes[index].directory)));
    }
    for (auto& run : runs) EXPECT_EQ(0, run->waitForExit(std::chrono::seconds(60)));
  }

  EXPECT_TRUE(bothBulletinsList(board, expected, "shared/"));
  EXPECT_FALSE(board.exists("CALLROLL.Err")) << board.read("CALLROLL.Err");
  // One lock file, beside the shared list: none beside a link.
  for (const Node& node : nodes) {
    for (const auto& entry : fs::directory_iterator(node.directory)) {
      EXPECT_NE(".lock", entry.path().extension()) << entry.path();
    }
  }
  EXPECT_TRUE(board.exists("shared/CALLERS.ANS.lock"));
}

}  // namespace
}  // namespace callroll
