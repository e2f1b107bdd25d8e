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
}

// The screen alone where the file is missing or wrong; the cause after it
// where a good file could not be read; and one line for the board each time.
TEST(FailureScreens, ConfigurationScreenShownWithTheCauseAndToldToTheBoard) {
  struct Row {
    int number;
    std::string cause;  // shown after the screen; empty for none
    std::string line;
  } const rows[] = {
      {53, "", "callroll: callroll.cfg is missing from the directory"},
      {62, "", "callroll: callroll.cfg is not configured correctly (callroll --check tells why)"},
      {5, "", "callroll: callroll.cfg is not configured correctly (callroll --check tells why)"},
      {67, "\r\nToo many files in step 100\r\n",
       "callroll: callroll.cfg cannot be read: Too many files (error 67)"},
      {75, "\r\nPath/File access error in step 100\r\n",
       "callroll: callroll.cfg cannot be read: Path/File access error (error 75)"},
  };
  for (const Row& row : rows) {
    testkit::FakePlatform fake;
    showConfigError(RunFailure(row.number, RunStep::Configuration), fake.platform);
    Events expected{"clear", "message:" + configErrorScreen()};
    if (!row.cause.empty()) expected.push_back("message:" + row.cause);
    EXPECT_EQ(expected, fake.console.events) << row.number;
    EXPECT_EQ((Events{row.line}), fake.console.boardLines) << row.number;
  }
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
  showDropFileMissing("DOOR.SYS", RunFailure(kFileNotFound, RunStep::Caller), fake.platform);
  EXPECT_EQ((Events{"clear", "message:" + dropFileScreen("DOOR.SYS")}), fake.console.events);
  EXPECT_EQ((Events{"callroll: cannot find the drop file DOOR.SYS"}), fake.console.boardLines);
  testkit::FakePlatform noDescriptor;
  showDropFileMissing("DOOR.SYS", RunFailure(kTooManyFiles, RunStep::Caller),
                      noDescriptor.platform);
  EXPECT_EQ((Events{"clear", "message:" + dropFileScreen("DOOR.SYS"),
                    "message:\r\nToo many files in step 200\r\n"}),
            noDescriptor.console.events);
  EXPECT_EQ((Events{"callroll: cannot use the drop file DOOR.SYS: Too many files (error 67)"}),
            noDescriptor.console.boardLines);
}

}  // namespace
}  // namespace callroll
