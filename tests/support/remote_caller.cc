/*
 * Builds the byte stream expected at the far end of a showing, and plays the caller against a live
 * program over a pseudo-terminal or a TCP call. The answering functions share one polling loop,
 * which looks at the end of what has arrived and types a key when a prompt stands there. TCP input
 * passes through telnetDecoded first, so that loop sees plain data on both kinds of line. The
 * waiting functions look for an ending without typing, and the last function compares two sets of
 * line settings.
 */
#include "support/remote_caller.h"

#include <cstring>
#include <thread>
#include <vector>

namespace callroll::testkit {
namespace {

constexpr std::chrono::milliseconds kRetypePause{50};
constexpr int kFirstPageStart = -8;
constexpr int kPageLines = 21;

// Looks at the end alone: once the program sends anything after a prompt, that prompt no longer
// counts as waiting.
bool endsAtWait(std::string_view received) {
  return received.ends_with(kPagePrompt) || received.ends_with(kEndOfList);
}

}  // namespace

std::string remoteColourShowing(std::string_view colourBulletin) {
  const std::string clear = "\x1b[2J";
  std::string sent = clear;
  int pageCount = kFirstPageStart;
  while (!colourBulletin.empty()) {
    const std::size_t end = colourBulletin.find("\r\n");
    sent.append(colourBulletin.substr(0, end)).append("\n\r");
    // A last line without CR LF is taken whole, and above it still gets LF CR like the others.
    colourBulletin.remove_prefix(end == std::string_view::npos ? colourBulletin.size() : end + 2);
    if (++pageCount == kPageLines) {
      // The prompt is added as soon as the page is full, even when no line follows; a bulletin of
      // exactly 29 lines has it right before the end-of-list text.
      sent.append("\r").append(kPagePrompt).append("\r\x1e\b");
      pageCount = 0;
    }
  }
  sent.append("\n").append(kEndOfList);
  sent.append(clear);
  sent.append(" \n").append(" ");
  return sent;
}

namespace {

// received: what the caller's screen holds so far; type: the caller's keys.
template <typename Received, typename Type>
int answerEveryWaitOn(Received received, Type type, ChildProcess& child,
                      std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (child.running() && std::chrono::steady_clock::now() < deadline) {
    // The pause gives the program time to move on; if the prompt is still last after it, the key
    // goes out again.
    if (endsAtWait(received())) type();
    std::this_thread::sleep_for(kRetypePause);
  }
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline - std::chrono::steady_clock::now());
  // The time left is negative once the deadline has passed, so it is raised to zero before the
  // final wait.
  return child.waitForExit(std::max(left, std::chrono::milliseconds(0)));
}

}  // namespace

int answerEveryWait(PseudoTerminal& line, ChildProcess& child, std::chrono::milliseconds limit,
                    std::string_view key) {
  return answerEveryWaitOn([&] { return line.received(); }, [&] { line.type(key); }, child, limit);
}

int answerEveryWait(TcpCall& call, ChildProcess& child, std::chrono::milliseconds limit,
                    std::string_view key) {
  // Decoded afresh on each pass, since telnet commands sent after a prompt would otherwise hide it
  // from the suffix test.
  return answerEveryWaitOn([&] { return telnetDecoded(call.received()).data; },
                           [&] { call.type(key); }, child, limit);
}

bool waitForEnding(const TcpCall& call, std::string_view text, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    // Tested before the close, so a call that has already ended still succeeds if text was the
    // last data received.
    if (telnetDecoded(call.received()).data.ends_with(text)) return true;
    if (call.closedByFarEnd()) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

bool waitForEnding(const PseudoTerminal& line, std::string_view text,
                   std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  std::size_t seen = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // Asks for one byte more than already seen: after 40 bytes it sleeps until the 41st arrives.
    const std::string received = line.waitForBytes(seen + 1, left);
    if (received.ends_with(text)) return true;
    // After a hang-up waitForBytes returns at once, and without this pause the loop would spin.
    if (received.size() == seen) {
      // Nothing new: hung up, or only the limit passed.
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    seen = received.size();
  }
  return false;
}

::testing::AssertionResult sameLineSettings(const termios& expected, const termios& actual) {
  const struct {
    const char* name;
    tcflag_t expected, actual;
  } flags[] = {{"c_iflag", expected.c_iflag, actual.c_iflag},
               {"c_oflag", expected.c_oflag, actual.c_oflag},
               {"c_cflag", expected.c_cflag, actual.c_cflag},
               {"c_lflag", expected.c_lflag, actual.c_lflag}};
  for (const auto& flag : flags) {
    if (flag.expected != flag.actual) {
      // std::oct stays in force on the stream, so both values print in octal behind their leading
      // 0.
      return ::testing::AssertionFailure() << flag.name << " 0" << std::oct << flag.expected
                                           << " expected, 0" << flag.actual << " actual";
    }
  }
  if (std::memcmp(expected.c_cc, actual.c_cc, sizeof expected.c_cc) != 0) {
    return ::testing::AssertionFailure() << "control characters differ";
  }
  if (cfgetispeed(&expected) != cfgetispeed(&actual) ||
      cfgetospeed(&expected) != cfgetospeed(&actual)) {
    return ::testing::AssertionFailure() << "speeds differ";
  }
  return ::testing::AssertionSuccess();
}

}  // namespace callroll::testkit
