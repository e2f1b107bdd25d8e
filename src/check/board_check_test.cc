/*
 * Runs the whole check against a board held in memory and compares the text of its report. The
 * fixture fills a fake file system with a configuration and a drop file; a test then changes
 * lines, adds a bulletin or sets the fake directory's ports, access and locale, and runs the
 * check. Some tests search the whole report, others take only the findings under one configuration
 * line. One test reads the fakes' own records instead, to see which files were read and which were
 * only looked at.
 */
#include "check/board_check.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "fakes/fake_board_directory.h"
#include "fakes/fake_platform.h"
#include "support/board_files.h"
#include "support/bulletin_bytes.h"

namespace callroll {
namespace {

using testkit::configFile;
using testkit::dropFile;
using testkit::FakeBoardDirectory;
using testkit::FakeFileSystem;
using testkit::LineChanges;

// The example board in memory: its configuration and drop file.
class BoardCheckTest : public ::testing::Test {
 protected:
  void SetUp() override { setConfig(); }
  // Writes both files anew, so changes from an earlier call do not add up, and a test that wants
  // its own DOOR.SYS must set it after the last call.
  void setConfig(const LineChanges& changes = {}) {
    files.files["callroll.cfg"] = configFile(changes);
    files.files["DOOR.SYS"] = dropFile();
  }
  BoardCheck run() { return checkBoard(files, directory); }
  // The report's lines below "Line n, ...", up to the next line of the configuration.
  std::vector<std::string> findingsOfLine(int number) {
    const std::string report = run().report;
    const std::string head = "  Line " + std::to_string(number) + ", ";
    std::size_t at = report.find(head);
    std::vector<std::string> findings;
    if (at == std::string::npos) return findings;
    at = report.find('\n', at) + 1;
    // A detail starts with six blanks, but an item with two and a heading with none, so either of
    // those ends the findings.
    while (report.compare(at, 6, "      ") == 0) {
      const std::size_t end = report.find('\n', at);
      findings.push_back(report.substr(at + 6, end - at - 6));
      at = end + 1;
    }
    return findings;
  }

  // The check gets both fakes by reference, and the test framework builds a new fixture for each
  // test, so what one test sets or records does not reach the next.
  FakeFileSystem files;
  FakeBoardDirectory directory;
};

TEST_F(BoardCheckTest, EveryLineWithWhatItIsForAndTheValueUsed) {
  const BoardCheck check = run();
  EXPECT_TRUE(check.runWouldSucceed);
  // Each part joins a line with the detail below it, so the search succeeds only when the value
  // stands directly under its own line.
  const std::string expected[] = {
      // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one row in two parts
      "  Line 1, board name, in the bulletin title: \"Example Board\"\n"
      "      a run uses: \"Example Board\"\n",
      "  Line 6, callers in the list: \"10\"\n      a run uses: 10\n",
      "  Line 7, fifth column: \"1\"\n      a run uses: the column headed \"Baud\"\n",
      "  Line 10, head code Y (Y) or head code N (N): \"N\"\n      a run uses: head code \"{NS\"\n",
      "  Line 12, title colour: \"1\"\n      a run uses: bright white\n",
      "  Line 15, board type, which gives the head codes: \"2\"\n"
      "      a run uses: board type B, head codes \"{PB\" (Y) and \"{NS\" (N)\n",
      "  Line 17, drive the port through a FOSSIL driver (Y/N): \"N\"\n      a run uses: no\n",
  };
  for (const std::string& part : expected) {
    EXPECT_NE(std::string::npos, check.report.find(part)) << part << "\n" << check.report;
  }
  EXPECT_TRUE(check.report.ends_with("\nVerdict: a run would succeed, with no warnings.\n"));
}

TEST_F(BoardCheckTest, LineWarnings) {
  struct Row {
    int line;
    std::string text;
    std::vector<std::string> findings;
  } const rows[] = {
      {6, "1O", {"a run uses: 1", "WARNING: \"O\" after the number is dropped: read as 1"}},
      {9, "two", {"a run uses: silent", "WARNING: \"two\" is not a number: read as 0"}},
      {7,
       "6",
       {"a run uses: the column headed \"Baud\"",
        "WARNING: not one of 1 to 4: the connect speed is shown"}},
      {11, "0", {"a run uses: 1", "WARNING: below 1: raised to 1"}},
      {11, "2.5", {"a run uses: 2", "WARNING: a fraction: only the whole part counts"}},
      {15,
       "7",
       {"a run uses: no board type: no head code",
        "WARNING: beyond 5: no board type, no head code"}},
      {13, "Yes", {"a run uses: no", "WARNING: \"Yes\": only Y or N belongs here; read as N"}},
      {13, "y", {"a run uses: yes"}},
      {14, "", {"a run uses: no", "WARNING: empty: only Y or N belongs here; read as N"}},
      {17,
       "y",
       {"a run uses: no",
        "WARNING: a lower-case y reads as N on this line: only a capital Y means yes"}},
      {5,
       "10 abc 30",
       {"a run uses: 10",
        "WARNING: \"abc\" is no level: the list ends there, "
        "\"30\" is ignored"}},
      {16,
       "1 2 3 4 5 6 7 8 9 10 11",
       {"a run uses: 1 2 3 4 5 6 7 8 9 10",
        "WARNING: more than ten levels: \"11\" and what follows "
        "are ignored"}},
      {16,
       "5 1E39 6",
       {"a run uses: 5", "WARNING: \"1E39\" is too large to be held: the list ends before it"}},
      {1, "Caf\xC3\xA9", {"a run uses: \"Caf\x82\""}},
      {1, "0", {"a run uses: \"[+-------+---------+--------+]\""}},
      {12,
       "31",
       {"FAILS: line 12: a count past the 30 built-in words (1 to 13 are the colours); "
        "a run shows the configuration screen"}},
      {9,
       "1E39",
       {"FAILS: line 9: a number too large to be held; a run shows the configuration "
        "screen"}},
  };
  for (const Row& row : rows) {
    setConfig({{row.line, row.text}});
    EXPECT_EQ(row.findings, findingsOfLine(row.line)) << "line " << row.line << " " << row.text;
  }
}

TEST_F(BoardCheckTest, LinesAfterTheSeventeenthWithText) {
  files.files["callroll.cfg"] = configFile({{18, "N"}, {19, "; a comment"}});
  const BoardCheck check = run();
  EXPECT_NE(std::string::npos,
            check.report.find("WARNING: 1 more line with text after line 17 is ignored: is a line "
                              "missing or one too many above?"))
      << check.report;
  EXPECT_TRUE(check.runWouldSucceed);
}

// The check reads and looks, and nothing else: no file is replaced,
// appended to or locked, the lock file of the list included.
TEST_F(BoardCheckTest, OnlyReads) {
  files.files["CALLERS.ANS"] = "damaged";
  run();
  // Both comparisons cover the order as well as the names. CALLERS.ANS appears in both records: it
  // is read for its list and looked at for its replacement.
  EXPECT_EQ((std::vector<std::string>{"read callroll.cfg", "read DOOR.SYS", "read CALLERS.ANS"}),
            files.operations);
  EXPECT_EQ((std::vector<std::string>{"replace CALLERS.ASC", "replace CALLERS.ANS",
                                      "append CALLROLL.Err"}),
            directory.looked);
}

// The byte 199 is the mark of the line under the header.
TEST_F(BoardCheckTest, BoardNameThatBreaksTheListIsWarned) {
  constexpr std::string_view kWarning = "WARNING: a list written with these settings does not read";
  setConfig({{1, "Main \xC7 Board"}});
  EXPECT_NE(std::string::npos, run().report.find(kWarning));
  setConfig({{1, "Main \xE2\x95\x9F Board"}});  // the same character typed in UTF-8
  EXPECT_NE(std::string::npos, run().report.find(kWarning));
  // Byte 205 is a line-drawing character too, but not the mark, so the warning must depend on the
  // byte 199 itself and not on line-drawing characters in general.
  setConfig({{1, "Main \xCD Board"}});
  EXPECT_EQ(std::string::npos, run().report.find(kWarning));
}

TEST_F(BoardCheckTest, ColourBulletinThatCannotBeReadNowFails) {
  files.readFailures["CALLERS.ANS"] = 75;
  const BoardCheck check = run();
  EXPECT_FALSE(check.runWouldSucceed);
  // Only the fixed start of the message is compared; the reason that follows the colon is left
  // open.
  EXPECT_NE(std::string::npos, check.report.find("FAILS: the colour bulletin cannot be read: "))
      << check.report;
}

// A bulletin that cannot be replaced fails the check either way; where the
// failure goes depends on the list: a list that starts over is written by
// the reset, whose failures the run shows, and a kept list's are logged.
TEST_F(BoardCheckTest, AFailedReplacementGoesWhereTheRunWouldPutIt) {
  directory.access["CALLERS.ASC"] = WriteAccess::DirectoryMissing;
  // The text stops after the semicolon because each row adds its own ending, which names where the
  // failure would go.
  const std::string failure =
      "FAILS: the plain bulletin \"CALLERS.ASC\" cannot be replaced: its directory does not "
      "exist; ";
  struct Row {
    const char* board;
    std::optional<std::string> colourBulletin;
    const char* where;
  } const rows[] = {
      {"no list yet", std::nullopt, "a run shows the failure on the local screen and ends"},
      {"a damaged list", "damaged", "a run shows the failure on the local screen and ends"},
      {"a kept list", testkit::sampleBoardBulletin(BulletinVariant::Colour, {}),
       "a run logs the failure"},
  };
  for (const Row& row : rows) {
    // Removes the bulletin of the row before, so that a row without one really starts with no
    // list.
    files.files.erase("CALLERS.ANS");
    if (row.colourBulletin) files.files["CALLERS.ANS"] = *row.colourBulletin;
    const BoardCheck check = run();
    EXPECT_FALSE(check.runWouldSucceed) << row.board;
    EXPECT_NE(std::string::npos, check.report.find(failure + row.where + "\n")) << row.board << "\n"
                                                                                << check.report;
  }
}

TEST_F(BoardCheckTest, CallersLine) {
  files.files["DOOR.SYS"] = dropFile({{1, "COM1:"}});
  // Only the second port gets a link, and a dangling one. The drop file names COM1, which has no
  // entry, so the line falls back to the console, while COM2 is still reported although this call
  // does not use it.
  directory.links[2] = PortLink::Dangling;
  std::string report = run().report;
  EXPECT_NE(std::string::npos,
            report.find("  no COM1 here: the caller's line is standard input and output\n"))
      << report;
  EXPECT_NE(std::string::npos, report.find("  COM2 is a link to something that does not exist\n"));
  directory.links[1] = PortLink::Present;
  report = run().report;
  EXPECT_NE(std::string::npos,
            report.find("  COM1 is here: the caller's line is the port it names\n"))
      << report;
  // On a port the console is not the caller's line: the locale does not matter.
  directory.utf8Locale = true;
  EXPECT_EQ(std::string::npos, run().report.find("the locale's character set"));
}

TEST_F(BoardCheckTest, Utf8LocaleMattersOnlyWhenTheListIsShownAtTheConsole) {
  directory.utf8Locale = true;
  EXPECT_NE(std::string::npos, run().report.find("WARNING: the locale's character set is UTF-8"));
  setConfig({{13, "N"}});
  EXPECT_EQ(std::string::npos, run().report.find("WARNING: the locale's character set is UTF-8"));
}

TEST_F(BoardCheckTest, ReportInUtf8ForAUtf8Screen) {
  // Byte 130 is an e with an acute accent in code page 437 and becomes the two bytes C3 A9 in
  // UTF-8. LineWarnings expects the same name as byte 130, because the locale flag is not set
  // there.
  setConfig({{1, "Caf\x82"}});
  directory.utf8Locale = true;
  EXPECT_NE(std::string::npos, run().report.find("a run uses: \"Caf\xC3\xA9\""));
}

}  // namespace
}  // namespace callroll
