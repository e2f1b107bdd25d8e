#pragma once

// The far end of a remote showing: what a caller in "GR" mode receives, a
// caller who answers every wait, and a comparison of line settings.

#include <gtest/gtest.h>
#include <termios.h>

#include <chrono>
#include <string>
#include <string_view>

#include "support/child_process.h"
#include "support/pty.h"
#include "support/tcp_call.h"

namespace callroll::testkit {

inline constexpr std::string_view kPagePrompt = "MORE;(S)top,  or Continue.. ";
inline constexpr std::string_view kEndOfList =
    "                 End of list,  Press Any Key to Continue.. ";

// Every byte a remote caller receives for the showing of colourBulletin,
// answering each wait with a key other than S: the opening clear, each line
// with LF CR, the page prompts after lines 29, 50, 71, ... with their
// answered marks, the end-of-list text, the closing clear and the sign-off.
std::string remoteColourShowing(std::string_view colourBulletin);

// Plays a caller who answers every page prompt and the end-of-list wait with
// key: whenever what has arrived ends with a prompt, the key is typed, and
// typed again every 50 ms until the program goes on (a key typed before the
// program's purge is dropped by it). Returns the child's exit status as
// ChildProcess::waitForExit does.
int answerEveryWait(PseudoTerminal& line, ChildProcess& child,
                    std::chrono::milliseconds limit = std::chrono::seconds(10),
                    std::string_view key = "C");

// The same on a TCP call, judged on the data once the telnet layer is
// decoded; key may carry telnet commands around the key itself.
int answerEveryWait(TcpCall& call, ChildProcess& child,
                    std::chrono::milliseconds limit = std::chrono::seconds(10),
                    std::string_view key = "C");

// Waits until what has arrived on line ends with text; false at the limit
// or when the line is hung up first.
bool waitForEnding(const PseudoTerminal& line, std::string_view text,
                   std::chrono::milliseconds limit = std::chrono::seconds(10));

// The same on a TCP call, once the telnet layer is decoded.
bool waitForEnding(const TcpCall& call, std::string_view text,
                   std::chrono::milliseconds limit = std::chrono::seconds(10));

// The same flags, control characters and speeds, or a message naming the
// first field that differs.
::testing::AssertionResult sameLineSettings(const termios& expected, const termios& actual);

}  // namespace callroll::testkit
