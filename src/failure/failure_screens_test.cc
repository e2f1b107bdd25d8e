#include "failure/failure_screens.h"

#include <gtest/gtest.h>

#include "fakes/fake_platform.h"

namespace callroll {
namespace {

using Events = std::vector<std::string>;

TEST(FailureScreens, ConfigurationScreen) {
  const std::string rule = std::string(41, '-') + "\r\n";
  EXPECT_EQ(rule + "Something is WRONG with  CALLROLL.CFG.   \r\n" +
                "It is either missing from the Directory  \r\n" +
                "Or it is not configured correctly .......\r\n" + rule,
            configErrorScreen());
  testing::FakePlatform fake;
  showConfigError(fake.platform);
  EXPECT_EQ((Events{"clear", "message:" + configErrorScreen()}), fake.console.events);
}

TEST(FailureScreens, EveryConfigurationLineIs41Wide) {
  const std::string screen = configErrorScreen();
  for (std::size_t start = 0; start < screen.size(); start = screen.find("\r\n", start) + 2) {
    EXPECT_EQ(41u, screen.find("\r\n", start) - start);
  }
}

TEST(FailureScreens, DropFileScreenNamesThePathAsConfigured) {
  const std::string rule = std::string(48, '-') + "\r\n";
  EXPECT_EQ(rule + " CALLROLL reports it Cannot find  /bbs/node1/DOOR.SYS\r\n" + rule,
            dropFileScreen(" /bbs/node1/DOOR.SYS"));
  EXPECT_EQ(rule + " CALLROLL reports it Cannot find \r\n" + rule, dropFileScreen(""));
  testing::FakePlatform fake;
  showDropFileMissing("DOOR.SYS", fake.platform);
  EXPECT_EQ((Events{"clear", "message:" + dropFileScreen("DOOR.SYS")}), fake.console.events);
}

}  // namespace
}  // namespace callroll
