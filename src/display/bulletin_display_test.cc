/*
 * Runs showBulletin against in-memory fakes of the console, port, files, clock and waiter, then
 * compares the bytes and calls they recorded. The fixture starts from a showing that is due, a
 * remote "GR" caller in the colour pass, and each test changes what it needs before the call.
 * Answers are scripted beforehand as console keys or port input, one entry per poll, so the waits
 * take no real time. Two carrier tests go on to call endRun with the same state, since the
 * sign-off depends on what the showing left there. The last tests swap in a console and port that
 * also record the step in force at each operation.
 */
#include "display/bulletin_display.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "display/end_run.h"
#include "fakes/fake_platform.h"
#include "support/bytes.h"

namespace callroll {
namespace {

using testkit::byte;
using testkit::bytesEqual;
using testkit::FakeConsole;
using testkit::FakePlatform;
using testkit::FakeSerialPort;

using Strings = std::vector<std::string>;

// The display's bytes, from their description.
const std::string kCrLf(testkit::kCrLf);
const std::string kColourClear = std::string(testkit::kEsc) + "[2J";
const std::string kFormFeed = byte(12);
// The file's lines end in CR LF, yet the console is expected to get an extra CR and the port LF
// before CR. The two sides therefore need separate expected texts.
const std::string kLocalLineEnd = "\r\r\n";
const std::string kRemoteLineEnd = "\n\r";
const std::string kPrompt = "MORE;(S)top,  or Continue.. ";
// The port gets a CR ahead of the prompt that the console text lacks. promptsAfterLines compares
// whole sends with this string, so it must match the sent bytes exactly.
const std::string kRemotePrompt = "\r" + kPrompt;
// Follows the answer to a page prompt in a remote showing, on the port and on the console alike.
const std::string kPromptAnswered = "\r" + byte(30) + "\b";
// Written after the answer to a page prompt in a local colour showing. A local plain showing
// writes CR LF there instead.
const std::string kColourPromptErase =
    "\r" + std::string(5, ' ') + byte(24) + std::string(5, ' ') + byte(24) + "\r";
const std::string kEndOfList = std::string(17, ' ') + "End of list,  Press Any Key to Continue.. ";
// The two head codes differ so that the tests can tell which one a variant accepts in a clear
// line: plain takes either, colour takes just headCodeN.
const std::string kHeadCodeY = "{PB";
const std::string kHeadCodeN = "{NS";
// The colour bulletin's control code line: clear, save cursor, head code,
// restore cursor, 11 blanks.
const std::string kColourControlLine = kColourClear + std::string(testkit::kEsc) + "[s" +
                                       kHeadCodeN + std::string(testkit::kEsc) + "[u" +
                                       std::string(11, ' ');
// This is exactly headCodeN plus a form feed, so in a plain showing the console is cleared where
// the line would stand, while the port still gets its bytes. The colour control line has more
// around its head code and is shown as text.
const std::string kPlainControlLine = kHeadCodeN + kFormFeed;
const std::string kTitle = "   Last callers of Example Board";
// Bytes above 127 must reach the port and the console unchanged, which the showings that use this
// line check.
const std::string kEntry = byte(186) + " ALICE BAKER " + byte(179) + " Springfield " + byte(186);

constexpr int kNothing = -1;  // an inputWaiting answer: no character from the caller

// Numbering starts at 1, so "Caller 30" is the first line after a full first page of 29. The
// "Caller " prefix is what promptsAfterLines counts by.
Strings numberedLines(int count) {
  Strings lines;
  for (int n = 1; n <= count; ++n) lines.push_back("Caller " + std::to_string(n));
  return lines;
}

// The ending follows the last line too, and no lines give an empty text. joined(numberedLines(0),
// kCrLf) is thus a bulletin that exists but is empty, not a missing one.
std::string joined(const Strings& lines, const std::string& ending) {
  std::string text;
  for (const std::string& line : lines) text += line + ending;
  return text;
}

// Keeps one element per line, because the port fake records each send separately: a line and its
// ending are expected in a single send.
Strings withEnding(const Strings& lines, const std::string& ending) {
  Strings ended;
  for (const std::string& line : lines) ended.push_back(line + ending);
  return ended;
}

// Joins expected sends in order. The left operand has to be a Strings already, which is why a
// single text is wrapped as Strings{kColourClear} before the first plus. It is taken by value, so
// the caller's list stays as it was.
Strings operator+(Strings first, const Strings& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

// Holds a state for which a showing is due: showToCaller is set, doNotShow keeps its false
// default, and display mode "GR" goes with the colour variant. googletest builds a new fixture for
// each test, but table tests run many showings in one, so they copy state and create a new
// FakePlatform for each row.
class BulletinDisplayTest : public ::testing::Test {
 protected:
  BulletinDisplayTest() {
    state.config.showToCaller = true;
    state.config.headCodeY = kHeadCodeY;
    state.config.headCodeN = kHeadCodeN;
    state.config.colourBulletinPath = "callers.ans";
    state.config.plainBulletinPath = "callers.txt";
    state.caller.portText = "COM1:";
    state.caller.speedText = "2400";
    state.caller.graphicsText = "GR";
    state.caller.displayMode = "GR";
    state.variant = BulletinVariant::Colour;
    state.bulletinPath = state.config.colourBulletinPath;
    state.trapInForce = FailureTrap::LogTrap;
    // A showing that returns normally must leave this step in force again; a failed one leaves the
    // step of the failed operation.
    state.currentStep = RunStep::BulletinPass;
  }

  // The variant and the display mode must change together, or the showing is not due and nothing
  // happens. Call this before writeBulletin, which stores the file under the path current at that
  // time.
  void plainPass() {
    state.variant = BulletinVariant::Plain;
    state.bulletinPath = state.config.plainBulletinPath;
    state.caller.graphicsText = "NG";
    state.caller.displayMode = "NG";
  }
  void localCaller() { state.caller.portText = "COM0:"; }
  void writeBulletin(const Strings& lines) {
    fake.files.files[state.bulletinPath] = joined(lines, kCrLf);
  }
  // The caller's answers to successive waits.
  void callerTypes(std::initializer_list<int> bytes) { fake.port.input = bytes; }

  // The console's events with consecutive stream writes joined: how the
  // stream is split into writes does not matter, its order against the
  // screen clears does.
  Strings console() const {
    // For example, "stream:a", "stream:b", "clear", "stream:c" becomes "stream:ab", "clear",
    // "stream:c": an event of another kind ends the run of joined writes.
    Strings events;
    for (const std::string& event : fake.console.events) {
      const bool stream = event.starts_with("stream:");
      if (stream && !events.empty() && events.back().starts_with("stream:")) {
        // The prefix "stream:" is 7 characters long; dropping it keeps just the written bytes.
        events.back() += event.substr(7);
      } else {
        events.push_back(event);
      }
    }
    return events;
  }
  // Leaves out clears and key discards, so a test using this checks the written bytes but not
  // their order against those events.
  std::string streamText() const {
    std::string text;
    for (const std::string& event : fake.console.events) {
      if (event.starts_with("stream:")) text += event.substr(7);
    }
    return text;
  }

  FakePlatform fake;
  DisplayState state;
};

std::string stream(const std::string& bytes) { return "stream:" + bytes; }

// The opening clear goes out before the first line, in a send of its own, and the control line
// then brings its own clear as plain text. On the console the opening clear is followed by CR LF.
TEST_F(BulletinDisplayTest, ColourShowingToARemoteCaller) {
  const Strings lines = {kColourControlLine, "", kTitle, kEntry};
  writeBulletin(lines);
  // No page fills up here, so this single key answers the end-of-list text.
  callerTypes({'x'});

  showBulletin(state, fake.platform);

  EXPECT_EQ(fake.port.sent, (Strings{kColourClear} + withEnding(lines, kRemoteLineEnd) +
                             Strings{"\n", kEndOfList, kColourClear}));
  const Strings console = this->console();
  ASSERT_EQ(console.size(), 2u);
  EXPECT_TRUE(bytesEqual(stream(kColourClear + kCrLf + joined(lines, kLocalLineEnd) + "\n" +
                                kEndOfList + kColourClear + kCrLf),
                         console[0]));
  EXPECT_EQ(console[1], "clear");
  // The first carrierLost belongs to the port set-up, the second to the wait for the closing key.
  EXPECT_EQ(fake.port.calls, (Strings{"open", "setCarrierMode 0", "carrierLost", "setCarrierMode 2",
                                      "purgeInput", "carrierLost", "inputWaiting", "readChar"}));
  EXPECT_EQ(fake.files.operations, Strings{"read callers.ans"});
  EXPECT_FALSE(state.display.stopRequested);
  EXPECT_EQ(state.currentStep, RunStep::BulletinPass);
}

TEST_F(BulletinDisplayTest, PlainShowingToARemoteCaller) {
  plainPass();
  const Strings lines = {kPlainControlLine, "", kTitle, kEntry};
  writeBulletin(lines);
  callerTypes({'x'});

  showBulletin(state, fake.platform);

  EXPECT_EQ(fake.port.sent,
            (Strings{kFormFeed, kHeadCodeN + kFormFeed + "\n\r", "\n\r", kTitle + "\n\r",
                     kEntry + "\n\r", "\n", kEndOfList, kFormFeed, kFormFeed}));
  // The control line appears here as a screen clear with no text or line end of its own. The line
  // end right after it comes from the empty second line of the bulletin.
  EXPECT_EQ(console(), (Strings{stream(kCrLf), "clear",
                                stream(kLocalLineEnd + kTitle + kLocalLineEnd + kEntry +
                                       kLocalLineEnd + "\n" + kEndOfList),
                                "clear"}));
}

TEST_F(BulletinDisplayTest, ColourShowingToALocalCaller) {
  localCaller();
  const Strings lines = {kColourControlLine, kTitle, kEntry};
  writeBulletin(lines);
  // An empty string is a poll that found no key. Two of them before "k" cost two waits, the count
  // checked below.
  fake.console.keys = {"", "", "k"};

  showBulletin(state, fake.platform);

  // Keys typed before the showing are dropped first.
  EXPECT_EQ(
      console(),
      (Strings{"discard",
               stream(kColourClear + kCrLf + joined(lines, kLocalLineEnd) + "\n" + kEndOfList),
               "clear"}));
  EXPECT_TRUE(fake.port.calls.empty());
  EXPECT_TRUE(fake.port.sent.empty());
  EXPECT_EQ(fake.waiter.waits, 2);
  EXPECT_TRUE(state.display.localMode);
  EXPECT_FALSE(state.display.portOpen);
}

// At the end the console gets a form feed and CR LF before it is cleared, whereas a remote plain
// showing clears it with nothing written first.
TEST_F(BulletinDisplayTest, PlainShowingToALocalCaller) {
  localCaller();
  plainPass();
  writeBulletin({kPlainControlLine, kTitle});
  fake.console.keys = {"k"};

  showBulletin(state, fake.platform);

  EXPECT_EQ(
      console(),
      (Strings{"discard", stream(kCrLf), "clear",
               stream(kTitle + kLocalLineEnd + "\n" + kEndOfList + kFormFeed + kCrLf), "clear"}));
  EXPECT_TRUE(fake.port.calls.empty());
  EXPECT_TRUE(fake.port.sent.empty());
}

TEST_F(BulletinDisplayTest, ClearLinesClearTheLocalScreenInsteadOfShowing) {
  struct Row {
    const char* name;
    BulletinVariant variant;
    std::string headCodeY;
    std::string headCodeN;
    std::string line;
    bool clearLine;
  };
  const auto colour = BulletinVariant::Colour;
  const auto plain = BulletinVariant::Plain;
  // The whole line must equal head code plus clear, so a single blank on either side makes it
  // ordinary text. With empty head codes the bare clear is enough, and a head code that is itself
  // byte 12 gives a line of two form feeds that still counts.
  const Row rows[] = {
      {"plain, headCodeN", plain, kHeadCodeY, kHeadCodeN, kHeadCodeN + kFormFeed, true},
      {"plain, headCodeY", plain, kHeadCodeY, kHeadCodeN, kHeadCodeY + kFormFeed, true},
      {"colour, headCodeN", colour, kHeadCodeY, kHeadCodeN, kHeadCodeN + kColourClear, true},
      {"colour, headCodeY", colour, kHeadCodeY, kHeadCodeN, kHeadCodeY + kColourClear, false},
      {"colour control line", colour, kHeadCodeY, kHeadCodeN, kColourControlLine, false},
      {"colour, form feed", colour, kHeadCodeY, kHeadCodeN, kHeadCodeN + kFormFeed, false},
      {"plain, ESC[2J", plain, kHeadCodeY, kHeadCodeN, kHeadCodeN + kColourClear, false},
      {"plain, trailing blank", plain, kHeadCodeY, kHeadCodeN, kHeadCodeN + kFormFeed + " ", false},
      {"plain, leading blank", plain, kHeadCodeY, kHeadCodeN, " " + kHeadCodeN + kFormFeed, false},
      {"plain, form feed alone", plain, kHeadCodeY, kHeadCodeN, kFormFeed, false},
      {"plain, head code alone", plain, kHeadCodeY, kHeadCodeN, kHeadCodeN, false},
      {"plain, empty head codes", plain, "", "", kFormFeed, true},
      {"colour, empty head codes", colour, "", "", kColourClear, true},
      {"board C: head code 12", plain, byte(5) + byte(1), byte(12), byte(12) + kFormFeed, true},
  };
  for (const Row& row : rows) {
    FakePlatform platform;
    DisplayState run = state;
    run.caller.portText = "COM0:";
    // The display mode follows the row's variant; otherwise the showing would not be due and no
    // clear at all would be counted.
    run.caller.displayMode = row.variant == colour ? "GR" : "NG";
    run.variant = row.variant;
    run.config.headCodeY = row.headCodeY;
    run.config.headCodeN = row.headCodeN;
    platform.files.files[run.bulletinPath] = row.line + kCrLf;
    platform.console.keys = {"k"};

    showBulletin(run, platform.platform);

    const auto clears = std::count(platform.console.events.begin(), platform.console.events.end(),
                                   std::string("clear"));
    // The closing clears the screen once in every row, so a recognised clear line makes it 2 and
    // any other line leaves 1.
    EXPECT_EQ(clears, row.clearLine ? 2 : 1) << row.name;
  }
}

// The lines sent before each prompt, read back from the caller's sends.
std::vector<int> promptsAfterLines(const Strings& sent) {
  std::vector<int> prompts;
  int lines = 0;
  for (const std::string& text : sent) {
    // Counting goes on across pages, so the results are running totals: a 50-line list with two
    // prompts gives {29, 50}, not {29, 21}.
    if (text.starts_with("Caller ")) ++lines;
    if (text == kRemotePrompt) prompts.push_back(lines);
  }
  return prompts;
}

TEST_F(BulletinDisplayTest, TheFirstPageHolds29LinesAndEveryLaterOne21) {
  struct Row {
    int lines;
    std::vector<int> promptsAfter;
  };
  const Row rows[] = {
      {0, {}},    {1, {}},        {28, {}},       {29, {29}},         {30, {29}},
      {49, {29}}, {50, {29, 50}}, {51, {29, 50}}, {71, {29, 50, 71}},
  };
  for (const Row& row : rows) {
    FakePlatform platform;
    DisplayState run = state;
    platform.files.files[run.bulletinPath] = joined(numberedLines(row.lines), kCrLf);
    // The longest row needs three answers to prompts and one to the end-of-list text. Shorter rows
    // leave the rest unread.
    platform.port.input = {'c', 'c', 'c', 'k'};

    showBulletin(run, platform.platform);

    EXPECT_EQ(promptsAfterLines(platform.port.sent), row.promptsAfter) << row.lines << " lines";
    const Strings tail = {"\n", kEndOfList, kColourClear};
    // Compares from the back, so just the last three sends are checked. Even the empty bulletin
    // sends four texts, the opening clear and these three, so the comparison stays inside the
    // list.
    EXPECT_TRUE(std::equal(tail.rbegin(), tail.rend(), platform.port.sent.rbegin()))
        << row.lines << " lines";
  }
}

TEST_F(BulletinDisplayTest, ARemotePageEndsWithThePromptOnBothSides) {
  const Strings lines = numberedLines(30);
  writeBulletin(lines);
  // The first wait finds nothing in its first round, waits once, and takes 'c' in the second. 'k'
  // then answers the end-of-list text in the first round of its own wait.
  callerTypes({kNothing, 'c', 'k'});

  showBulletin(state, fake.platform);

  const Strings firstPage(lines.begin(), lines.begin() + 29);
  EXPECT_EQ(fake.port.sent, (Strings{kColourClear} + withEnding(firstPage, kRemoteLineEnd) +
                             Strings{kRemotePrompt, kPromptAnswered, "Caller 30\n\r", "\n",
                                     kEndOfList, kColourClear}));
  EXPECT_TRUE(bytesEqual(kColourClear + kCrLf + joined(firstPage, kLocalLineEnd) + kPrompt +
                             kPromptAnswered + "Caller 30" + kLocalLineEnd + "\n" + kEndOfList +
                             kColourClear + kCrLf,
                         streamText()));
  // Each wait: carrier mode 2 and a purge, then rounds of carrier, keyboard, port.
  EXPECT_EQ(fake.port.calls,
            (Strings{"open", "setCarrierMode 0", "carrierLost",                        //
                     "setCarrierMode 2", "purgeInput", "carrierLost", "inputWaiting",  //
                     "carrierLost", "inputWaiting", "readChar",                        //
                     "setCarrierMode 2", "purgeInput", "carrierLost", "inputWaiting", "readChar"}));
  EXPECT_EQ(fake.waiter.waits, 1);
  // The count starts again at the prompt, so after 30 lines it holds just the one shown since.
  EXPECT_EQ(state.display.pageCount, 1);
}

TEST_F(BulletinDisplayTest, ALocalPromptIsWipedAfterItsAnswer) {
  localCaller();
  const Strings lines = numberedLines(30);
  const Strings firstPage(lines.begin(), lines.begin() + 29);
  writeBulletin(lines);
  fake.console.keys = {"c", "k"};

  showBulletin(state, fake.platform);

  EXPECT_TRUE(bytesEqual(kColourClear + kCrLf + joined(firstPage, kLocalLineEnd) + kPrompt +
                             kColourPromptErase + "Caller 30" + kLocalLineEnd + "\n" + kEndOfList,
                         streamText()));

  FakePlatform plain;
  // This copies a state that has already been through a showing, so its display session is not a
  // fresh one. The prompt is still expected after 29 lines, which means a new showing must not
  // carry on the old page count.
  DisplayState run = state;
  run.variant = BulletinVariant::Plain;
  run.caller.displayMode = "NG";
  plain.files.files[run.bulletinPath] = joined(lines, kCrLf);
  plain.console.keys = {"c", "k"};

  showBulletin(run, plain.platform);

  // After the discard of typed-ahead keys, each line is two events.
  EXPECT_EQ(plain.console.events[1 + 29 * 2], stream(kPrompt));
  // Event 0 is the discard, 1 to 58 are the 29 lines, 59 is the prompt, 60 the line end after its
  // answer and 61 the next line. These are the raw events, so here the split into writes does
  // matter.
  EXPECT_EQ(plain.console.events[1 + 29 * 2 + 1], stream(kCrLf));
  EXPECT_EQ(plain.console.events[1 + 29 * 2 + 2], stream("Caller 30"));
}

TEST_F(BulletinDisplayTest, OnlySInEitherCaseStopsTheList) {
  struct Row {
    const char* name;
    bool local;
    std::string consoleKey;  // empty: none
    int callerByte;          // kNothing: none
    bool stops;
  };
  // A function key arrives as two characters, a zero byte and a scan code. Judging such a key by
  // its second character alone would take Delete for an S.
  const std::string f1 = byte(0) + byte(59);
  const std::string del = byte(0) + "S";  // the Delete key's scan code is 83, an S
  // In a remote showing each round looks at the operator's keyboard before the port. When the
  // operator's "c" comes first, the caller's 'S' is left for the end-of-list wait, where it ends
  // the wait but must not set stopRequested.
  const Row rows[] = {
      {"caller types S", false, "", 'S', true},
      {"caller types s", false, "", 's', true},
      {"caller types c", false, "", 'c', false},
      {"caller types a blank", false, "", ' ', false},
      {"caller types CR", false, "", '\r', false},
      {"operator types S during a remote showing", false, "S", kNothing, true},
      {"operator types F1 during a remote showing", false, f1, kNothing, false},
      {"operator's key comes first", false, "c", 'S', false},
      {"operator's S comes first", false, "S", 'c', true},
      {"local S", true, "S", kNothing, true},
      {"local s", true, "s", kNothing, true},
      {"local x", true, "x", kNothing, false},
      {"local F1", true, f1, kNothing, false},
      {"local Delete", true, del, kNothing, false},
  };
  for (const Row& row : rows) {
    FakePlatform platform;
    DisplayState run = state;
    if (row.local) run.caller.portText = "COM0:";
    platform.files.files[run.bulletinPath] = joined(numberedLines(30), kCrLf);
    // The key after the prompt's answers the end-of-list text.
    if (!row.consoleKey.empty()) platform.console.keys = {row.consoleKey};
    if (row.callerByte != kNothing) platform.port.input = {row.callerByte};
    // The closing key comes from the side that has the caller: the console for a local one, the
    // port for a remote one. Rows that stop never read it.
    if (row.local) {
      platform.console.keys.push_back("k");
    } else {
      platform.port.input.push_back('k');
    }

    showBulletin(run, platform.platform);

    EXPECT_EQ(run.display.stopRequested, row.stops) << row.name;
    std::string shown;
    for (const std::string& event : platform.console.events) shown += event;
    // A stop drops the rest of the list and the end-of-list text together. Both searches rely on
    // the text being written in one piece, since the joined events keep their "stream:" prefixes.
    EXPECT_EQ(shown.find("End of list") == std::string::npos, row.stops) << row.name;
    EXPECT_EQ(shown.find("Caller 30") == std::string::npos, row.stops) << row.name;
  }
}

TEST_F(BulletinDisplayTest, AStopEndsTheShowingWithTheClosingClears) {
  const Strings lines = numberedLines(40);
  const Strings firstPage(lines.begin(), lines.begin() + 29);
  writeBulletin(lines);
  callerTypes({'S'});

  showBulletin(state, fake.platform);

  EXPECT_TRUE(state.display.stopRequested);
  // After the answered prompt come the closing clears directly: no line feed, no end-of-list text
  // and no further wait.
  EXPECT_EQ(fake.port.sent, (Strings{kColourClear} + withEnding(firstPage, kRemoteLineEnd) +
                             Strings{kRemotePrompt, kPromptAnswered, kColourClear}));
  EXPECT_EQ(console(), (Strings{stream(kColourClear + kCrLf + joined(firstPage, kLocalLineEnd) +
                                       kPrompt + kPromptAnswered + kColourClear + kCrLf),
                                "clear"}));
  EXPECT_EQ(state.currentStep, RunStep::BulletinPass);
}

TEST_F(BulletinDisplayTest, AStopInAPlainShowingSendsTwoFormFeeds) {
  plainPass();
  writeBulletin(numberedLines(40));
  callerTypes({'s'});

  showBulletin(state, fake.platform);

  const Strings tail = {"Caller 29\n\r", kRemotePrompt, kPromptAnswered, kFormFeed, kFormFeed};
  // Without this check, stepping back from end() below could run past the start of a shorter list.
  ASSERT_GE(fake.port.sent.size(), tail.size());
  EXPECT_EQ(Strings(fake.port.sent.end() - tail.size(), fake.port.sent.end()), tail);
}

TEST_F(BulletinDisplayTest, ACarrierLostAtThePromptEndsTheRunWithTheSignOff) {
  writeBulletin(numberedLines(40));
  // Check 1 passes in the set-up and check 2, the first one of the prompt's wait, fails.
  fake.port.carrierLostFromCheck = 2;  // the first check is the set-up's

  EXPECT_THROW(showBulletin(state, fake.platform), GoToEndStep);

  // One opening clear, 29 lines and the prompt make 31. Nothing follows the loss, neither the text
  // after an answer nor the closing clears.
  ASSERT_EQ(fake.port.sent.size(), 31u);
  EXPECT_EQ(fake.port.sent.back(), kRemotePrompt);
  EXPECT_EQ(fake.console.events.back(), stream(kPrompt));
  EXPECT_EQ(fake.port.calls.back(), "carrierLost");

  // The thrown GoToEndStep leaves portOpen set, and endRun relies on that to send the sign-off and
  // close the port.
  endRun(state, fake.platform);

  EXPECT_EQ(Strings(fake.port.sent.end() - 2, fake.port.sent.end()), (Strings{" \n", " "}));
  EXPECT_EQ(fake.port.calls.back(), "close");
}

// The set-up's own check fails, so the bulletin is not even read. The port was opened before that
// check, and this alone is enough for endRun to sign off and close it.
TEST_F(BulletinDisplayTest, ACarrierMissingRightAfterOpenShowsNothingButGetsTheSignOff) {
  writeBulletin(numberedLines(3));
  fake.port.carrierLostFromCheck = 1;

  EXPECT_THROW(showBulletin(state, fake.platform), GoToEndStep);

  EXPECT_TRUE(fake.port.sent.empty());
  EXPECT_TRUE(fake.console.events.empty());
  EXPECT_TRUE(fake.files.operations.empty());

  endRun(state, fake.platform);

  EXPECT_EQ(fake.port.sent, (Strings{" \n", " "}));
  EXPECT_EQ(fake.port.calls, (Strings{"open", "setCarrierMode 0", "carrierLost", "close"}));
  EXPECT_EQ(fake.console.events, Strings{"clear"});
}

TEST_F(BulletinDisplayTest, ABulletinDeletedBeforeItIsShownFailsInStep900) {
  // A try block is used because the failure's number has to be checked, which EXPECT_THROW does
  // not give access to.
  try {
    showBulletin(state, fake.platform);
    FAIL() << "no failure";
  } catch (const RunFailure& failure) {
    EXPECT_EQ(failure.number(), kFileNotFound);
  }
  // Unlike a normal return, the failure keeps the step of the failed read in force for its report.
  // The port is open but nothing has been sent, so the read comes after the set-up and before the
  // opening clear.
  EXPECT_EQ(state.currentStep, RunStep::Ending);
  EXPECT_TRUE(state.display.portOpen);
  EXPECT_TRUE(fake.port.sent.empty());
  EXPECT_TRUE(fake.console.events.empty());
}

TEST_F(BulletinDisplayTest, TheDecisionShowsEachCallerOneVariantAtMost) {
  struct Row {
    const char* name;
    bool doNotShow;
    bool showToCaller;
    const char* displayMode;
    BulletinVariant variant;
    bool shown;
  };
  const auto colour = BulletinVariant::Colour;
  const auto plain = BulletinVariant::Plain;
  // The display mode is compared exactly: "gr" does not count as "GR", and neither an unknown nor
  // an empty mode falls back to plain.
  const Row rows[] = {
      {"GR caller, colour pass", false, true, "GR", colour, true},
      {"NG caller, plain pass", false, true, "NG", plain, true},
      {"GR caller, plain pass", false, true, "GR", plain, false},
      {"NG caller, colour pass", false, true, "NG", colour, false},
      {"hidden caller", true, true, "GR", colour, false},
      {"showing not configured", false, false, "GR", colour, false},
      {"other mode, colour pass", false, true, "RIP", colour, false},
      {"other mode, plain pass", false, true, "RIP", plain, false},
      {"lower-case gr", false, true, "gr", colour, false},
      {"empty mode", false, true, "", plain, false},
  };
  for (const Row& row : rows) {
    FakePlatform platform;
    DisplayState run = state;
    run.doNotShow = row.doNotShow;
    run.config.showToCaller = row.showToCaller;
    run.caller.displayMode = row.displayMode;
    run.variant = row.variant;
    platform.files.files[run.bulletinPath] = joined(numberedLines(2), kCrLf);
    platform.port.input = {'k'};

    showBulletin(run, platform.platform);

    // The default caller is remote, so portOpen tells whether the showing got as far as the
    // set-up. When it is not due, no port, console or file may be touched.
    EXPECT_EQ(run.display.portOpen, row.shown) << row.name;
    EXPECT_EQ(platform.console.events.empty(), !row.shown) << row.name;
    EXPECT_EQ(platform.files.operations.empty(), !row.shown) << row.name;
    if (!row.shown) {
      EXPECT_TRUE(platform.port.calls.empty()) << row.name;
      EXPECT_TRUE(platform.port.sent.empty()) << row.name;
      EXPECT_FALSE(run.display.localMode) << row.name;
    }
    EXPECT_EQ(run.currentStep, RunStep::BulletinPass) << row.name;
  }
}

// 10 minutes are 600 seconds, at ten polls a second 6000.
constexpr int kPollsIn10Minutes = 6000;  // one poll every 100 ms

TEST_F(BulletinDisplayTest, AWaitThatSeesNoKeyFor10MinutesEndsTheRun) {
  for (const bool local : {true, false}) {
    FakePlatform platform;
    DisplayState run = state;
    if (local) run.caller.portText = "COM0:";
    platform.files.files[run.bulletinPath] = joined(numberedLines(2), kCrLf);

    EXPECT_THROW(showBulletin(run, platform.platform), GoToEndStep) << local;

    EXPECT_EQ(platform.clock.elapsed, std::chrono::minutes(10)) << local;
    EXPECT_EQ(platform.waiter.waits, kPollsIn10Minutes) << local;
    // The end-of-list text stays the last console event: giving up writes no closing clears.
    EXPECT_EQ(platform.console.events.back(), stream(kEndOfList)) << local;
  }
}

TEST_F(BulletinDisplayTest, AKeyInTheLastPollOfThe10MinutesStillCounts) {
  for (const bool local : {true, false}) {
    FakePlatform platform;
    DisplayState run = state;
    platform.files.files[run.bulletinPath] = joined(numberedLines(2), kCrLf);
    if (local) {
      run.caller.portText = "COM0:";
      // 6000 empty polls with a wait after each bring the clock to exactly 10 minutes, and the key
      // is found by poll 6001. The keyboard must therefore be looked at before the time limit is
      // judged.
      platform.console.keys.assign(kPollsIn10Minutes, "");
      platform.console.keys.push_back("k");
    } else {
      platform.port.input.assign(kPollsIn10Minutes, kNothing);
      platform.port.input.push_back('k');
    }

    EXPECT_NO_THROW(showBulletin(run, platform.platform)) << local;

    EXPECT_EQ(platform.console.events.back(), "clear") << local;
  }
}

TEST_F(BulletinDisplayTest, EachWaitHasItsOwn10Minutes) {
  localCaller();
  writeBulletin(numberedLines(30));
  // 6000 * 9 / 10 gives 5400 empty polls, 9 minutes. Two such waits add up to 18 minutes, which a
  // single limit for the whole showing would cut off.
  const Strings nineMinutes(kPollsIn10Minutes * 9 / 10, "");
  fake.console.keys.assign(nineMinutes.begin(), nineMinutes.end());
  fake.console.keys.push_back("c");
  fake.console.keys.insert(fake.console.keys.end(), nineMinutes.begin(), nineMinutes.end());
  fake.console.keys.push_back("k");

  EXPECT_NO_THROW(showBulletin(state, fake.platform));

  EXPECT_EQ(fake.clock.elapsed, std::chrono::minutes(18));
}

TEST_F(BulletinDisplayTest, ALocalCallerWhoseKeyboardEndsIsGone) {
  localCaller();
  writeBulletin(numberedLines(40));
  // No keys are scripted, so the keyboard has ended by the first look at it. The run must leave at
  // the prompt at once, without sitting out the 10 minutes.
  fake.console.endWhenKeysRunOut = true;

  EXPECT_THROW(showBulletin(state, fake.platform), GoToEndStep);

  EXPECT_EQ(fake.console.events.back(), stream(kPrompt));
  EXPECT_EQ(fake.waiter.waits, 0);
}

TEST_F(BulletinDisplayTest, AnEndedKeyboardIsNotPolledDuringARemoteShowing) {
  writeBulletin(numberedLines(30));
  // For a remote caller an ended console keyboard says nothing about the caller's presence, so the
  // showing goes on with the port's answers alone.
  fake.console.endWhenKeysRunOut = true;
  callerTypes({'c', 'k'});

  showBulletin(state, fake.platform);

  EXPECT_EQ(fake.console.polls, 0);
  EXPECT_EQ(fake.console.events.back(), "clear");
}

// Writes down the step in force at each operation that can matter to a
// failure's report, once per change.
class StepLog {
 public:
  // Keeps a reference, so each note reads the step of that moment. It must be given the very state
  // passed to showBulletin, not a copy.
  explicit StepLog(const DisplayState& state) : state_(state) {}
  void note(const std::string& operation) {
    const std::string entry =
        operation + " " + std::to_string(static_cast<int>(state_.currentStep));
    // Repeats in a row are dropped, so the sends of a whole page show up as one "send 900". The
    // log proves steps and their order, not how often an operation ran.
    if (entries.empty() || entries.back() != entry) entries.push_back(entry);
  }
  Strings entries;

 private:
  const DisplayState& state_;
};

// Notes the step before handing the call on to the fake. Stream writes and key discards are not
// overridden here, so they leave no entry in the log.
class StepConsole : public FakeConsole {
 public:
  explicit StepConsole(StepLog& log) : log_(log) {}
  void clearScreen() override {
    log_.note("clear");
    FakeConsole::clearScreen();
  }
  std::string pollKey() override {
    log_.note("poll");
    return FakeConsole::pollKey();
  }

 private:
  StepLog& log_;
};

// Logs the same way for the port. Purging, testing and reading the input are not logged, so a wait
// shows up as its carrier calls and the console poll.
class StepPort : public FakeSerialPort {
 public:
  explicit StepPort(StepLog& log) : log_(log) {}
  void open(PortSettings& settings) override {
    log_.note("open");
    FakeSerialPort::open(settings);
  }
  void setCarrierMode(int mode) override {
    log_.note("setCarrierMode");
    FakeSerialPort::setCarrierMode(mode);
  }
  bool carrierLost() override {
    log_.note("carrierLost");
    return FakeSerialPort::carrierLost();
  }
  void sendText(std::string_view bytes) noexcept override {
    log_.note("send");
    FakeSerialPort::sendText(bytes);
  }

 private:
  StepLog& log_;
};

// Uses the fixture's files, clock, speaker and waiter but a console and port of its own. Input
// must be scripted on these members: callerTypes fills fake.port, which this platform does not
// use. The console member also hides the base class's console() function.
class DisplayStepTest : public BulletinDisplayTest {
 protected:
  // Members are built in the order they are declared: the console and port need the log, and the
  // platform needs both of them.
  StepLog log{state};
  StepConsole console{log};
  StepPort port{log};
  Platform platform{fake.files, console, fake.clock, fake.speaker, port, fake.waiter};
};

// Each carrier check runs under step 800 and the step is back at 900 by the next poll. A lost
// carrier and a failing poll in the same wait are thus reported under different steps.
TEST_F(DisplayStepTest, ARemoteShowingReports900AndItsClosingClears500) {
  plainPass();
  writeBulletin(Strings{kPlainControlLine} + numberedLines(29));
  port.input = {'c', 'k'};

  showBulletin(state, platform);

  EXPECT_EQ(log.entries,
            (Strings{"open 600", "setCarrierMode 700", "carrierLost 800",  // the set-up
                     "send 900", "clear 900", "send 900",                  // the lines
                     "setCarrierMode 900", "carrierLost 800", "poll 900",  // the prompt
                     "send 900",                                           // its answer
                     "setCarrierMode 900", "carrierLost 800", "poll 900",  // end of list
                     "send 500", "clear 500"}));                           // closing clears
}

TEST_F(DisplayStepTest, ALocalCallersLastWaitAndClosingClearsReport500) {
  localCaller();
  plainPass();
  writeBulletin(Strings{kPlainControlLine} + numberedLines(29));
  console.keys = {"c", "k"};

  showBulletin(state, platform);

  // The two polls differ: the page prompt's wait runs under 900, the wait after the end of the
  // list under 500, where a remote caller's last wait still reports 900. No port operation appears
  // for a local caller.
  EXPECT_EQ(log.entries, (Strings{"clear 900", "poll 900", "poll 500", "clear 500"}));
}

}  // namespace
}  // namespace callroll
