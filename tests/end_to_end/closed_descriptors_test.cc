// A board that starts the door with its screen (and perhaps its error
// output) closed: the run's own files must not take those numbers, or what
// the run writes to the screen lands in one of them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/bulletin_check.h"
#include "support/child_process.h"
#include "support/node_setup.h"
#include "support/temp_dir.h"

namespace callroll {
namespace {

using namespace testkit;

constexpr std::string_view kScreenClear = "\x1b[H\x1b[2J";

struct ClosedSet {
  const char* name;
  std::vector<int> fds;
};

void PrintTo(const ClosedSet& row, std::ostream* out) { *out << row.name; }

class ClosedStandardDescriptors : public ::testing::TestWithParam<ClosedSet> {};

TEST_P(ClosedStandardDescriptors, TheScreensBytesLandInNoFile) {
  ScopedTempDir board;
  writeNode(board.path(), {{13, "N"}}, {{10, "DORA EVANS"}});
  ChildProcess run(ChildSetup(board.path()).closed(GetParam().fds));
  EXPECT_EQ(0, run.waitForExit());
  for (const std::string& name : board.names()) {
    EXPECT_EQ(board.read(name).find(kScreenClear), std::string::npos) << name;
  }
  const std::string colour = board.read("CALLERS.ANS");
  ASSERT_TRUE(wellFormedBulletin(colour, BulletinVariant::Colour));
  EXPECT_EQ(listedNames(colour, BulletinVariant::Colour).front(), "DORA EVANS");
}

INSTANTIATE_TEST_SUITE_P(ByTheBoard, ClosedStandardDescriptors,
                         ::testing::Values(ClosedSet{"Screen", {1}},
                                           ClosedSet{"ScreenAndErrors", {1, 2}},
                                           ClosedSet{"All", {0, 1, 2}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace callroll
