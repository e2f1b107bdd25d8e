#include "failure/failure_screens.h"

#include <gtest/gtest.h>

#include "fakes/fake_platform.h"

namespace callroll {
namespace {

using Events = std::vector<std::string>;

// The lines, each followed by CR LF.
std::string screenOf(std::initializer_list<std::string_view> lines) {
  std::string screen;
  for (std::string_view line : lines) screen.append(line).append("\r\n");
  return screen;
}

TEST(FailureScreens, ConfigurationScreen) {
  const std::string rule(41, '-');
  EXPECT_EQ(screenOf({rule, "Something is WRONG with  CALLROLL.CFG.   ",
                      "It is either missing from the Directory  ",
                      "Or it is not configured correctly .......", rule}),
            configErrorScreen());
  testkit::FakePlatform fake;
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
  const std::string rule(48, '-');
  EXPECT_EQ(screenOf({rule, " CALLROLL reports it Cannot find  /bbs/node1/DOOR.SYS", rule}),
            dropFileScreen(" /bbs/node1/DOOR.SYS"));
  EXPECT_EQ(screenOf({rule, " CALLROLL reports it Cannot find ", rule}), dropFileScreen(""));
  testkit::FakePlatform fake;
  showDropFileMissing("DOOR.SYS", fake.platform);
  EXPECT_EQ((Events{"clear", "message:" + dropFileScreen("DOOR.SYS")}), fake.console.events);
}

}  // namespace
}  // namespace callroll
