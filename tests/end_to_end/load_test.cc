// Fifty nodes at once, ten rounds, one set of bulletins and one error log,
// with every tenth node unable to write its plain bulletin: every caller
// stays on the colour list, no bulletin is ever torn, every log line is one
// whole known line, and every run exits with 0.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <vector>

#include "support/bulletin_check.h"
#include "support/child_process.h"
#include "support/node_setup.h"
#include "support/program_run.h"

namespace callroll {
namespace {

using namespace testkit;

constexpr int kNodes = 50;
constexpr int kRounds = 10;
constexpr std::string_view kMissingDirectoryLine =
    "Error  76at line # 500  ->(Possibly in use on other Node ?)\r\n";

// Nodes 10, 20, ... have their plain bulletin in a directory that does not
// exist: their colour pass succeeds, their plain pass logs 76.
bool failsItsWrite(int node) { return node % 10 == 0; }

std::string callerName(int node, int round) {
  return "CALLER " + std::to_string(node) + " IN " + std::to_string(round);
}

TEST(Load, FiftyNodesForTenRoundsLoseNoCallerAndTearNoFile) {
  ScopedTempDir board;
  std::vector<std::string> nodes;
  for (int node = 1; node <= kNodes; ++node) {
    const std::string directory = board.file("node" + std::to_string(node));
    std::filesystem::create_directory(directory);
    ASSERT_EQ(0, symlink("../CALLROLL.Err", (directory + "/CALLROLL.Err").c_str()));
    nodes.push_back(directory);
  }

  std::vector<std::string> expected;
  int failedWrites = 0;
  for (int round = 1; round <= kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::vector<std::unique_ptr<ChildProcess>> runs;
    for (int node = 1; node <= kNodes; ++node) {
      const std::string plain = failsItsWrite(node) ? "../missing/CALLERS.ASC" : "../CALLERS.ASC";
      writeNode(nodes[node - 1], {{3, plain}, {4, "../CALLERS.ANS"}, {6, "1000"}, {13, "N"}},
                {{4, std::to_string(node)}, {10, callerName(node, round)}});
      expected.push_back(callerName(node, round));
      failedWrites += failsItsWrite(node) ? 1 : 0;
      runs.push_back(std::make_unique<ChildProcess>(ChildSetup(nodes[node - 1])));
    }
    for (auto& run : runs) EXPECT_EQ(0, run->waitForExit(std::chrono::seconds(30)));
    ASSERT_TRUE(wellFormedBulletin(board.read("CALLERS.ANS"), BulletinVariant::Colour));
    ASSERT_TRUE(wellFormedBulletin(board.read("CALLERS.ASC"), BulletinVariant::Plain));
  }

  std::vector<std::string> listed = listedNames(board.read("CALLERS.ANS"), BulletinVariant::Colour);
  std::sort(listed.begin(), listed.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(expected, listed);

  std::string wholeLines;
  for (int line = 0; line < failedWrites; ++line) wholeLines += kMissingDirectoryLine;
  EXPECT_EQ(wholeLines, board.read("CALLROLL.Err"));
}

}  // namespace
}  // namespace callroll
