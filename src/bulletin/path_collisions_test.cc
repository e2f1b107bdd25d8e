#include "bulletin/path_collisions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>

namespace callroll {
namespace {

// Paths are one file where they are equal or paired here, as links make them.
class PathCollisionsTest : public ::testing::Test {
 protected:
  PathCollisionsTest() {
    config.dropFilePath = "DOOR.SYS";
    config.plainBulletinPath = "CALLERS.ASC";
    config.colourBulletinPath = "CALLERS.ANS";
  }
  std::optional<PathCollision> find() {
    return findPathCollision(config, {"CALLROLL.Err", "CALLERS.ANS.lock", door32Path},
                             [this](const std::string& path) {
                               for (const auto& [a, b] : linked) {
                                 if (path == a || path == b) return std::min(a, b);
                               }
                               return path;
                             });
  }

  RunConfig config;
  std::optional<std::string> door32Path;
  std::set<std::pair<std::string, std::string>> linked;
};

TEST_F(PathCollisionsTest, EachFileABulletinMustNotName) {
  EXPECT_EQ(std::nullopt, find());
  struct Row {
    int line;
    std::string path;
    std::string bulletin;
    std::string other;
  } const rows[] = {
      {3, "callroll.cfg", "line 3, the plain bulletin \"callroll.cfg\"",
       "the configuration file \"callroll.cfg\""},
      {4, "callroll.cfg", "line 4, the colour bulletin \"callroll.cfg\"",
       "the configuration file \"callroll.cfg\""},
      {3, "DOOR.SYS", "line 3, the plain bulletin \"DOOR.SYS\"",
       "line 2, the drop file \"DOOR.SYS\""},
      {3, "CALLERS.ANS", "line 3, the plain bulletin \"CALLERS.ANS\"",
       "line 4, the colour bulletin \"CALLERS.ANS\""},
      {4, "CALLERS.ASC", "line 3, the plain bulletin \"CALLERS.ASC\"",
       "line 4, the colour bulletin \"CALLERS.ASC\""},
      {3, "CALLERS.ANS.damaged", "line 3, the plain bulletin \"CALLERS.ANS.damaged\"",
       "the damaged list's copy \"CALLERS.ANS.damaged\""},
      {3, "CALLROLL.Err", "line 3, the plain bulletin \"CALLROLL.Err\"",
       "the error log \"CALLROLL.Err\""},
      {3, "CALLERS.ANS.lock", "line 3, the plain bulletin \"CALLERS.ANS.lock\"",
       "the list's lock file \"CALLERS.ANS.lock\""},
  };
  for (const Row& row : rows) {
    config = RunConfig{};
    config.dropFilePath = "DOOR.SYS";
    config.plainBulletinPath = row.line == 3 ? row.path : "CALLERS.ASC";
    config.colourBulletinPath = row.line == 4 ? row.path : "CALLERS.ANS";
    const std::optional<PathCollision> found = find();
    ASSERT_TRUE(found) << row.path;
    EXPECT_EQ(row.bulletin, found->bulletin) << row.path;
    EXPECT_EQ(row.other, found->other) << row.path;
  }
}

TEST_F(PathCollisionsTest, ThroughLinksAndNotForEmptyPaths) {
  linked = {{"web.asc", "callroll.cfg"}};
  config.plainBulletinPath = "web.asc";
  ASSERT_TRUE(find());
  EXPECT_EQ("the configuration file \"callroll.cfg\"", find()->other);
  linked.clear();
  config.plainBulletinPath = "DOOR32.SYS";
  EXPECT_EQ(std::nullopt, find());
  door32Path = "DOOR32.SYS";
  EXPECT_EQ("DOOR32.SYS \"DOOR32.SYS\"", find()->other);
  door32Path.reset();
  config.plainBulletinPath = "";
  config.dropFilePath = "";
  EXPECT_EQ(std::nullopt, find());
}

// Another node's replacement can give a new file the inode number of the
// file it replaced, so two files looked up one after the other may show one
// identity for a moment: such a collision passes; a lasting one stands.
TEST_F(PathCollisionsTest, OnlyALastingCollisionStands) {
  for (const int looksThatMeet : {1, 2, 3}) {
    SCOPED_TRACE(looksThatMeet);
    int looks = 0;
    const auto found = findPathCollision(
        config, {"CALLROLL.Err", "CALLERS.ANS.lock", std::nullopt}, [&](const std::string& path) {
          if (path == "CALLERS.ASC") ++looks;
          // The plain bulletin shows the colour one's number.
          return path == "CALLERS.ASC" && looks <= looksThatMeet ? std::string("CALLERS.ANS")
                                                                 : path;
        });
    EXPECT_EQ(looksThatMeet == 3, found.has_value());
  }
}

}  // namespace
}  // namespace callroll
