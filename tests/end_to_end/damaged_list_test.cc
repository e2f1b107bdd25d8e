// A colour bulletin that is there but damaged (saved from a UTF-8 editor,
// cut short, an entry line edited out of shape) makes the built program
// start the list over; what the file held is kept first, byte for byte, as
// "CALLERS.ANS.damaged", one copy that the next damaged list replaces.

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "core/cp437_utf8.h"
#include "support/board_nodes.h"
#include "support/bytes.h"
#include "support/node_setup.h"
#include "support/program_run.h"

namespace callroll {
namespace {

using namespace testkit;

const LineChanges kConfig = {{3, "../CALLERS.ASC"}, {4, "../CALLERS.ANS"}, {13, "N"}};
const LineChanges kCaller = {{10, "NODE CALLER 1"}};

// Eight callers on the list, then a call by nodeCaller(1).
class DamagedList : public ::testing::Test {
 protected:
  void SetUp() override {
    node_ = makeNode(board_, 1);
    ASSERT_TRUE(fillList(node_, 8, kConfig, kCaller));
  }

  ScopedTempDir board_;
  std::string node_;
};

TEST_F(DamagedList, ItsBytesAreKeptBeforeTheListStartsOver) {
  const struct {
    const char* damage;
    std::function<std::string(std::string)> apply;
  } rows[] = {
      {"saved as UTF-8", [](std::string list) { return cp437ToUtf8(list, false); }},
      {"cut before the separator", [](std::string list) { return list.substr(0, 200); }},
      {"a line typed into the list",
       [](std::string list) {
         return list.insert(list.find("\r\n", list.find('\xc7')) + 2, "typed by the sysop\r\n");
       }},
  };
  for (const auto& row : rows) {
    const std::string damaged = row.apply(board_.read("CALLERS.ANS"));
    board_.write("CALLERS.ANS", damaged);
    EXPECT_EQ(0, runProgram(node_).exitStatus) << row.damage;
    // One copy, always of the latest damaged list.
    EXPECT_TRUE(bytesEqual(damaged, board_.read("CALLERS.ANS.damaged"))) << row.damage;
    EXPECT_TRUE(bothBulletinsList(board_, {nodeCaller(1)})) << row.damage;
    EXPECT_FALSE(board_.exists("CALLROLL.Err")) << row.damage;
    // The list grows again, and the copy stays as it is.
    ASSERT_TRUE(fillList(node_, 8, kConfig, kCaller));
    EXPECT_TRUE(bytesEqual(damaged, board_.read("CALLERS.ANS.damaged"))) << row.damage;
  }
}

TEST_F(DamagedList, AMissingListIsStartedOverWithoutACopy) {
  std::remove(board_.file("CALLERS.ANS").c_str());
  EXPECT_EQ(0, runProgram(node_).exitStatus);
  EXPECT_FALSE(board_.exists("CALLERS.ANS.damaged"));
  EXPECT_TRUE(bothBulletinsList(board_, {nodeCaller(1)}));
}

}  // namespace
}  // namespace callroll
