// A local caller on the door's own terminal (a board that writes COM0: while
// the caller is on standard input): what the caller typed before the showing
// (the rest of the Enter that started the door) answers none of its
// prompts, and Enter in each form a terminal sends is one key.

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "support/bulletin_check.h"
#include "support/child_process.h"
#include "support/node_setup.h"
#include "support/pty.h"
#include "support/remote_caller.h"
#include "support/temp_dir.h"

namespace callroll {
namespace {

using namespace testkit;
using std::chrono::milliseconds;

constexpr auto kPrompt = std::chrono::seconds(10);
// Long enough for a wait that a key answers to have gone on.
constexpr milliseconds kSettle{300};

struct TypedAhead {
  const char* name;
  std::string bytes;
};

void PrintTo(const TypedAhead& row, std::ostream* out) { *out << row.name; }

class TypeAhead : public ::testing::TestWithParam<TypedAhead> {};

bool stillWaitingAt(const PseudoTerminal& console, std::string_view prompt, ChildProcess& run) {
  std::this_thread::sleep_for(kSettle);
  return run.running() && console.received().ends_with(prompt);
}

TEST_P(TypeAhead, AnswersNoPromptAndEnterIsOneKey) {
  ScopedTempDir board;
  // 30 callers: one page prompt, then the end of the list.
  ASSERT_TRUE(fillList(board.path(), 29, {{6, "30"}}, {{10, "DORA EVANS"}}));
  PseudoTerminal console;
  console.type(GetParam().bytes);
  ChildProcess run(ChildSetup(board.path()).line(console.slaveFd()).inTerminalSession());

  ASSERT_TRUE(waitForEnding(console, kPagePrompt));
  EXPECT_TRUE(stillWaitingAt(console, kPagePrompt, run)) << "typed-ahead keys answered it";
  console.type("\r\n");
  ASSERT_TRUE(waitForEnding(console, kEndOfList));
  EXPECT_TRUE(stillWaitingAt(console, kEndOfList, run)) << "the LF of CR LF answered it";
  console.type(std::string("\r\0", 2));
  EXPECT_EQ(0, run.waitForExit(kPrompt));
  const std::string colour = board.read("CALLERS.ANS");
  ASSERT_TRUE(wellFormedBulletin(colour, BulletinVariant::Colour));
  EXPECT_EQ(listedNames(colour, BulletinVariant::Colour).front(), "DORA EVANS");
}

INSTANTIATE_TEST_SUITE_P(LeftOverBytes, TypeAhead,
                         ::testing::Values(TypedAhead{"Lf", "\n"},
                                           TypedAhead{"Nul", std::string(1, '\0')},
                                           TypedAhead{"TwoBytes", "\n\n"},
                                           TypedAhead{"KeysAndEnter", "ab\r\n"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace callroll
