/*
 * Runs checkBoard against a board kept in memory and compares its report, its verdict and the
 * looks it took with what is expected. The fixture holds a fake file system, a wrapper that can
 * make chosen reads fail, and a fake directory whose maps decide what a look finds. Tests alter
 * these, run a check and search the report for exact wording, so rewording a message in the check
 * means changing it here too. What a test sets stays for its later runs until cleared or
 * overwritten; the next test gets a fresh fixture.
 */
#include "check/board_check.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "bulletin/bulletin_composer.h"
#include "bulletin/caller_entry_format.h"
#include "bulletin/history_reader.h"
#include "check/caller_line_check.h"
#include "fakes/fake_board_directory.h"
#include "fakes/fake_platform.h"
#include "platform/linux/door32_file.h"
#include "support/board_files.h"
#include "support/bulletin_bytes.h"

namespace callroll {
namespace {

using testkit::configFile;
using testkit::dropFile;
using testkit::FakeBoardDirectory;
using testkit::FakeFileSystem;
using testkit::LineChanges;

// Sets the drop path alone. The line options stay unset, so the check judges the caller's line as
// it would for a plain run.
CheckOptions savedDropFile(std::string path) {
  CheckOptions options;
  options.dropPath = std::move(path);
  return options;
}

// Stands for --socket by itself: no DOOR32.SYS is named, so the descriptor is all the check has to
// describe the line.
CheckOptions handedSocket(int descriptor) {
  CheckOptions options;
  options.socketDescriptor = descriptor;
  return options;
}

// Stands for --door32 by itself. A test that wants --socket beside it sets socketDescriptor on the
// returned options.
CheckOptions door32At(std::string path) {
  CheckOptions options;
  options.door32Path = std::move(path);
  return options;
}

// The example board in memory: its configuration and drop file.
class BoardCheckTest : public ::testing::Test {
 protected:
  // GoogleTest calls this before each test body, so a test that never mentions the configuration
  // still has the example one and a drop file.
  void SetUp() override { setConfig(); }
  // Rebuilds both files from the example with only the given lines changed. Changes do not add up
  // from call to call, and a drop file that a test wrote earlier is replaced too, so set DOOR.SYS
  // after calling this, not before.
  void setConfig(const LineChanges& changes = {}) {
    files.files["callroll.cfg"] = configFile(changes);
    files.files["DOOR.SYS"] = dropFile();
  }
  // Reads go through the fault wrapper, so entries in faults.readFailures take effect here. Tests
  // that need options call checkBoard with the plain files instead, and injected failures do not
  // reach those calls.
  BoardCheck run() { return checkBoard(faults, directory); }
  // The report's lines below "Line n, ...", up to the next line of the configuration.
  std::vector<std::string> findingsOfLine(int number) {
    // Runs a new check on each call, so the findings belong to the configuration as it stands now.
    // The copy is kept because the positions below index into it.
    const std::string report = run().report;
    const std::string head = "  Line " + std::to_string(number) + ", ";
    std::size_t at = report.find(head);
    std::vector<std::string> findings;
    // An absent head gives an empty list, which fails the comparison in a caller that expects
    // findings.
    if (at == std::string::npos) return findings;
    // Steps past the head line itself, which quotes the value as typed and is not a finding.
    at = report.find('\n', at) + 1;
    // Findings are indented by six spaces and the next head by two, so the first line with less
    // indentation ends the loop. At the very end of the report the compared piece is empty, which
    // also differs from six spaces.
    while (report.compare(at, 6, "      ") == 0) {
      const std::size_t end = report.find('\n', at);
      // Drops the six spaces in front and the LF behind, so the tables can hold the bare text.
      findings.push_back(report.substr(at + 6, end - at - 6));
      at = end + 1;
    }
    return findings;
  }

  // Must stay declared before faults, which is built with a reference to it: members are
  // constructed in the order they are declared.
  FakeFileSystem files;
  testkit::FaultInjectingFileSystem faults{files};
  // Starts with no entries of the test's own; what a look then reports is the fake's default, such
  // as the user "bbs".
  FakeBoardDirectory directory;
};

// Takes the example configuration unchanged and samples lines whose value is translated for the
// sysop: a number turned into a column heading, a colour, a board type with its head codes, or a
// plain yes or no.
TEST_F(BoardCheckTest, EveryLineWithWhatItIsForAndTheValueUsed) {
  const BoardCheck check = run();
  EXPECT_TRUE(check.runWouldSucceed);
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
  // Each part spans a head line and the finding right below it, so a match also proves that the
  // two stand together.
  for (const std::string& part : expected) {
    EXPECT_NE(std::string::npos, check.report.find(part)) << part << "\n" << check.report;
  }
  // The line break in front pins the verdict to a line of its own, and ends_with pins it to the
  // end of the report.
  EXPECT_TRUE(check.report.ends_with("\nVerdict: a run would succeed, with no warnings.\n"));
}

// One value per row, with everything the report says about that line. The rows show that a bad
// value is mostly a warning with the value a run falls back on, such as "1O" read as 1, and a
// FAILS finding where a run would show the configuration screen instead.
TEST_F(BoardCheckTest, LineWarnings) {
  struct Row {
    int line;
    std::string text;
    // The complete list in report order. It is compared as a whole, so an additional or missing
    // finding fails the row just as wrong wording does.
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
        "WARNING: beyond 5: no board type, no head code (6 to 16 count on into the month "
        "names)"}},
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
       {"FAILS: line 12: no such title colour: 1 to 13 are the colours, and past 30 a run finds "
        "nothing to count; a run shows the configuration screen"}},
      {15,
       "17",
       {"FAILS: line 15: no such board type: 1 to 4 are the board types, and past 16 a run "
        "finds nothing to count; a run shows the configuration screen"}},
      {9,
       "1E39",
       {"FAILS: line 9: a number too large to be held; a run shows the configuration "
        "screen"}},
  };
  for (const Row& row : rows) {
    // Starts from the example again, so the value of the row before does not linger.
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
  // Surplus lines are ignored by a run, so they bring a warning and leave the verdict as it was.
  EXPECT_TRUE(check.runWouldSucceed);
}

// The check reads and looks, and nothing else: no file is replaced,
// appended to or locked, the lock file of the list included.
TEST_F(BoardCheckTest, OnlyReads) {
  // A damaged list is the tempting case, because a run would set the old file aside and start
  // over. The check may only report that.
  files.files["CALLERS.ANS"] = "damaged";
  run();
  // The whole operation log is compared, in order. The fixture fills the file map directly and not
  // through the file system's calls, so nothing but the check's own work is in the log.
  EXPECT_EQ((std::vector<std::string>{"read callroll.cfg", "read DOOR.SYS", "read CALLERS.ANS"}),
            files.operations);
  // What a run would replace or append to is asked of the directory as a look. No lock is looked
  // for as taken here, and the exact list would show a look that was added, dropped or moved.
  EXPECT_EQ((std::vector<std::string>{"replace CALLERS.ASC", "replace CALLERS.ANS",
                                      "append CALLROLL.Err"}),
            directory.looked);
}

// The byte 199 is the mark of the line under the header.
// A board name holding the separator's byte 199, as the sysop typed it in
// code page 437 or in UTF-8, keeps its list from run to run.
TEST_F(BoardCheckTest, BoardNameHoldingTheSeparatorByteKeepsItsList) {
  // The second spelling is the UTF-8 form of the character that code page 437 keeps at byte 199
  // (hex C7), so both configurations should lead to the same board name.
  for (const char* name : {"Main \xC7 Board", "Main \xE2\x95\x9F Board"}) {
    setConfig({{1, name}});
    // Built by hand to match what the check gets from the configuration: the name in code page
    // 437, whichever way it was typed, and the example's 10 callers.
    RunConfig config;
    config.boardName = "Main \xC7 Board";
    config.callerCount = 10;
    // With no history, the composed bulletin holds just the one new entry, which is why the report
    // is expected to say 1 kept caller.
    BulletinHistory none;
    const CallerEntry entry = formatCallerEntry(config, CallerInfo{}, LocalTime{});
    files.files["CALLERS.ANS"] =
        composeBulletin(BulletinVariant::Colour, config, none, entry, listCountText(1));
    const BoardCheck check = run();
    // The line break after "caller" makes sure that the singular is used and that nothing follows
    // the count.
    EXPECT_NE(std::string::npos, check.report.find("      holds 1 kept caller\n")) << name;
    // If the name's own byte 199 were taken for the separator, the list would not be read as the
    // sound one it is, and a warning would show up here.
    EXPECT_EQ(std::string::npos, check.report.find("WARNING")) << check.report;
  }
}

// Each row makes a bulletin collide with another file the run depends on. The message has to name
// both sides, so that the sysop can see which line to change.
TEST_F(BoardCheckTest, ABulletinNamingAFileTheRunNeedsFailsNamingBoth) {
  struct Row {
    testkit::LineChanges config;
    std::string failure;
  } const rows[] = {
      {{{3, "callroll.cfg"}},
       "FAILS: line 3, the plain bulletin \"callroll.cfg\" names the configuration file "
       "\"callroll.cfg\", directly or through links: a run would write over it, so a run shows "
       "the configuration screen and writes nothing; give the bulletin a file of its own\n"},
      {{{4, "CALLERS.ASC"}},
       "FAILS: line 3, the plain bulletin \"CALLERS.ASC\" names line 4, the colour bulletin "
       "\"CALLERS.ASC\", directly"},
      {{{4, "CALLROLL.Err"}},
       "FAILS: line 4, the colour bulletin \"CALLROLL.Err\" names the error log "
       "\"CALLROLL.Err\", directly"},
      {{{3, "CALLERS.ANS.lock"}},
       "FAILS: line 3, the plain bulletin \"CALLERS.ANS.lock\" names the list's lock file "
       "\"CALLERS.ANS.lock\", directly"},
  };
  for (const Row& row : rows) {
    // Puts the other bulletin line back to the example, so that one collision is present at a
    // time.
    setConfig(row.config);
    const BoardCheck check = run();
    // A collision is a failure and not a warning, since a run with it writes nothing at all.
    EXPECT_FALSE(check.runWouldSucceed);
    EXPECT_NE(std::string::npos, check.report.find(row.failure)) << check.report;
    // The run goes no further than the configuration, and neither does the check.
    EXPECT_EQ(std::string::npos, check.report.find("\nFiles\n")) << check.report;
  }
  setConfig({{3, "web.asc"}});
  // Makes the fake treat two different names as one file, as a link would. Comparing the names as
  // text would miss this collision.
  files.sameFiles.insert({"web.asc", "DOOR.SYS"});
  EXPECT_NE(std::string::npos, run().report.find("FAILS: line 3, the plain bulletin \"web.asc\" "
                                                 "names line 2, the drop file \"DOOR.SYS\""));
}

TEST_F(BoardCheckTest, ColourBulletinThatCannotBeReadNowFails) {
  // Injects error 75 for this one file. The wrapper answers before the content matters, so the
  // test need not create the bulletin.
  faults.readFailures["CALLERS.ANS"] = 75;
  const BoardCheck check = run();
  // An unreadable list fails the check, unlike a list that is absent or damaged, which a run
  // simply starts over.
  EXPECT_FALSE(check.runWouldSucceed);
  EXPECT_NE(std::string::npos, check.report.find("FAILS: the colour bulletin cannot be read: "))
      << check.report;
}

// A bulletin that cannot be replaced fails the check either way; where the
// failure goes depends on the list: a list that starts over is written by
// the reset, whose failures the run shows, and a kept list's are logged.
TEST_F(BoardCheckTest, AFailedReplacementGoesWhereTheRunWouldPutIt) {
  // Stays set for all the rows below, so the rows differ only in the state of the colour bulletin.
  // The file that cannot be replaced is the plain one.
  directory.access["CALLERS.ASC"] = WriteAccess::DirectoryMissing;
  // The part of the message that is common to the rows; the row's own ending is appended before
  // the search.
  const std::string failure =
      "FAILS: the plain bulletin \"CALLERS.ASC\" cannot be replaced: its directory does not "
      "exist; ";
  struct Row {
    const char* board;
    // Without a value the file is left out altogether, which is a different case from a file that
    // is there but damaged.
    std::optional<std::string> colourBulletin;
    const char* where;
  } const rows[] = {
      {"no list yet", std::nullopt, "a run shows the failure on the local screen and ends"},
      {"a damaged list", "damaged", "a run shows the failure on the local screen and ends"},
      {"a kept list", testkit::sampleBoardBulletin(BulletinVariant::Colour, {}),
       "a run logs the failure"},
  };
  for (const Row& row : rows) {
    // Removes what the row before put there, so that the row with no list really has none.
    files.files.erase("CALLERS.ANS");
    if (row.colourBulletin) files.files["CALLERS.ANS"] = *row.colourBulletin;
    const BoardCheck check = run();
    EXPECT_FALSE(check.runWouldSucceed) << row.board;
    // The LF added to the expected text shows that the message ends there, with no advice of the
    // other kind after it.
    EXPECT_NE(std::string::npos, check.report.find(failure + row.where + "\n")) << row.board << "\n"
                                                                                << check.report;
  }
}

// Each kind of COM<n> the caller may be on, named through its link.
TEST_F(BoardCheckTest, CallersLine) {
  // The example's drop file names COM0:, a local caller. Only with a port named does the report
  // speak of this caller's line on COM1.
  files.files["DOOR.SYS"] = dropFile({{1, "COM1:"}});
  const struct {
    // What the fake finds at the link: its state, its target, what kind of thing it is when it is
    // no terminal, and the group that may open it. An empty target drops the arrow from the
    // report, and an empty group changes the advice to granting permission.
    PortLook look;
    std::string item;
    std::string warning;  // empty: none
  } rows[] = {
      {{}, "  no COM1 here: the caller's line is standard input and output\n", ""},
      {{PortLink::Present, "/dev/ttyUSB0", "", ""},
       "  COM1 -> \"/dev/ttyUSB0\": a terminal, the caller's line\n",
       ""},
      {{PortLink::Dangling, "/dev/ttyUSB9", "", ""},
       "  COM1 -> \"/dev/ttyUSB9\": that device does not exist\n",
       "WARNING: a caller on port 1 gets nothing: the port cannot be opened"},
      {{PortLink::NotATerminal, "/dev/null", "a device that is no terminal", ""},
       "  COM1 -> \"/dev/null\": a device that is no terminal, not a terminal\n",
       "WARNING: a caller on port 1 is shown nothing: the port cannot be set up as a line"},
      {{PortLink::NotATerminal, "", "a regular file", ""},
       "  COM1: a regular file, not a terminal\n",
       "WARNING: a caller on port 1 is shown nothing"},
      {{PortLink::NoAccess, "/dev/ttyS1", "", "dialout"},
       "  COM1 -> \"/dev/ttyS1\": a terminal this user may not both read and write\n",
       "WARNING: a caller on port 1 gets nothing: the door's user cannot open the port; the group "
       "\"dialout\" may: add the board's user to it\n"},
      {{PortLink::NoAccess, "", "", ""},
       "  COM1: a terminal this user may not both read and write\n",
       "; give it read and write permission\n"},
  };
  for (const auto& row : rows) {
    // Replaces the look as a whole, so no target or group is left from the row before.
    directory.ports[1] = row.look;
    const BoardCheck check = run();
    EXPECT_NE(std::string::npos, check.report.find(row.item)) << row.item << check.report;
    // A row without a warning text demands a report free of warnings, not just of those about the
    // port. The board around it must therefore stay clean.
    if (row.warning.empty()) {
      EXPECT_EQ(std::string::npos, check.report.find("WARNING")) << row.item << check.report;
    } else {
      EXPECT_NE(std::string::npos, check.report.find(row.warning)) << row.item << check.report;
    }
    // A bad port costs the caller the display, but a run still updates the list, so the verdict
    // remains a success with warnings.
    EXPECT_TRUE(check.runWouldSucceed) << row.item;
  }
  // A port the caller is not on is judged all the same: the next call may be on it.
  directory.ports[1] = {PortLink::Present, "", "", ""};
  // Port 1 has been put in order just above and the drop file still names COM1:, so a warning
  // about port 3 can only come from looking at the other ports too.
  directory.ports[3] = {PortLink::Dangling, "/dev/ttyUSB3", "", ""};
  EXPECT_NE(std::string::npos, run().report.find("WARNING: a caller on port 3 gets nothing"));
}

// The drop file's lines that make a run go other than the board meant.
TEST_F(BoardCheckTest, DropFileFindings) {
  const struct {
    LineChanges changes;
    std::string finding;
  } rows[] = {
      {{{20, "RIP"}},
       "WARNING: the graphics mode \"RIP\" is none of GR, NG or 7E (line 20): the "
       "caller is shown nothing\n"},
      {{{15, "abc"}},
       "WARNING: the level \"abc\" is not a number: it reads as 0, which is on no "
       "level list"},
      {{{1, "COM1:"}, {2, "99999999999"}},
       "WARNING: line 2, the connect speed \"99999999999\", is too large for a port: a run that "
       "shows the list logs the failure (error 6) when it opens the port and shows the caller "
       "nothing\n"},
      {{{1, "COM1:"}, {2, "2147483647"}}, "WARNING: line 2, the connect speed \"2147483647\""},
      {{{10, "\xE5\x90\x8D\xE5\x89\x8D \xC3\xA9"}},
       "WARNING: 2 characters of the caller's name and place cannot be written in code page 437 "
       "and become '?'\n"},
  };
  for (const auto& row : rows) {
    files.files["DOOR.SYS"] = dropFile(row.changes);
    const BoardCheck check = run();
    EXPECT_NE(std::string::npos, check.report.find(row.finding)) << row.finding << check.report;
    // Each of these still lets a run finish and update the list, so none may turn the verdict.
    EXPECT_TRUE(check.runWouldSucceed) << row.finding;
  }
  // Only the line the port is opened at counts.
  files.files["DOOR.SYS"] = dropFile({{1, "COM1:"}, {2, "2147483647"}});
  setConfig({{14, "Y"}});
  files.files["DOOR.SYS"] = dropFile({{1, "COM1:"}, {2, "2147483647"}});
  // The search is for the shared phrase and not for one number, so it would catch the warning in
  // any wording that names the connect speed.
  EXPECT_EQ(std::string::npos, run().report.find("the connect speed")) << run().report;
  // A local caller's port is never opened.
  files.files["DOOR.SYS"] = dropFile({{2, "99999999999"}});
  EXPECT_EQ(std::string::npos, run().report.find("too large for a port"));
  // An empty file is not an absent one: a run does go ahead with it and lists a blank entry, hence
  // a warning and not the note about a file written for each call.
  files.files["DOOR.SYS"] = "";
  EXPECT_NE(std::string::npos,
            run().report.find("WARNING: the drop file is empty: a run puts a blank entry on the "
                              "list\n"));
  files.files["DOOR.SYS"] = "\xEF\xBB\xBF" + dropFile();
  const std::string report = run().report;
  EXPECT_NE(std::string::npos, report.find("NOTE: the drop file starts with a UTF-8 byte-order "
                                           "mark; a run skips it"));
  // Proves that the note is true of the check's own reading: the first line comes out as "COM0:"
  // without the mark.
  EXPECT_NE(std::string::npos, report.find("port \"COM0:\"")) << report;
}

// Boards that write the drop file for each call remove it between calls.
TEST_F(BoardCheckTest, DropFileBetweenCalls) {
  files.files.erase("DOOR.SYS");
  BoardCheck check = run();
  EXPECT_TRUE(check.runWouldSucceed) << check.report;
  EXPECT_NE(std::string::npos, check.report.find("NOTE: not there now: the board writes it for "
                                                 "each call"));
  // The verdict is worded differently from the usual one: success depends on the board writing the
  // file first, and the sysop must be able to read that from the last line.
  EXPECT_TRUE(check.report.ends_with(
      "Verdict: a run would succeed once the board has written the drop file, with no "
      "warnings.\n"))
      << check.report;
  // The board writes it in another letter case: no run ever finds it.
  directory.otherCase["DOOR.SYS"] = "door.sys";
  // The exact name is still absent. The fake now offers the lower-case name, which turns the
  // harmless note into a warning, as waiting for the next call will not help.
  check = run();
  EXPECT_NE(std::string::npos,
            check.report.find("WARNING: there is \"door.sys\": Linux tells letter case apart in "
                              "names, so a run does not find \"DOOR.SYS\" and shows the "
                              "drop-file screen; write \"door.sys\" on line 2, as the board "
                              "names it\n"))
      << check.report;
  // Without this the warning about letter case would also appear in the runs below.
  directory.otherCase.clear();
  // The rest of the board is judged all the same.
  directory.access["CALLERS.ASC"] = WriteAccess::FileReadOnly;
  // The missing drop file does not end the check early. A bulletin that is read-only is still
  // found, and it alone makes the verdict fail.
  EXPECT_FALSE(run().runWouldSucceed);
  directory.access.clear();

  // A saved drop file in its place, and one that is named but missing.
  files.files["saved/DOOR.SYS"] = dropFile({{20, "XX"}});
  // Passes the plain file system, since this call needs options and no injected failure. DOOR.SYS
  // is still missing, so the findings must come from the saved copy.
  check = checkBoard(files, directory, savedDropFile("saved/DOOR.SYS"));
  EXPECT_NE(std::string::npos,
            check.report.find("  Drop file \"saved/DOOR.SYS\", in place of \"DOOR.SYS\"\n"));
  EXPECT_NE(std::string::npos, check.report.find("graphics mode \"XX\""));
  check = checkBoard(files, directory, savedDropFile("saved/NONE.SYS"));
  // A saved file that was asked for by name has to exist. This differs from the configured one,
  // whose absence between calls is normal and leaves the verdict a success.
  EXPECT_FALSE(check.runWouldSucceed);
  EXPECT_NE(std::string::npos,
            check.report.find("NOTE: a board that empties its drop-file directory when the "
                              "caller logs off leaves nothing to check between calls: save a "
                              "copy during a call and give that with --drop=PATH"))
      << check.report;

  // A drop file that is there but cannot be read still fails.
  files.files["DOOR.SYS"] = dropFile();
  // Goes through the wrapper, so the check must be started with run() for the failure to be seen.
  // The file is restored first, which shows that a failed read is not mistaken for an absent file.
  faults.readFailures["DOOR.SYS"] = 70;
  check = run();
  EXPECT_FALSE(check.runWouldSucceed);
  EXPECT_NE(std::string::npos, check.report.find("FAILS: the drop file cannot be read: this user "
                                                 "may not read it (error 70)"));
}

// What the check reads in DOOR32.SYS is what the run reads there.
TEST_F(BoardCheckTest, Door32ReadAsTheRunReadsIt) {
  // The bytes are given raw to vary the line ends (CR LF, LF or CR alone) and the spaces around
  // values. Comm type 0 needs no usable handle: "-1" or no second line at all is accepted, while
  // types 1 and 2 need a whole number from 0 up.
  const struct {
    std::string bytes;
    std::string why;
  } rows[] = {
      {"2\r\n7\r\n", ""},
      {"1\n5\n", ""},
      {" 2 \r 12 \r", ""},
      {"0\r\n-1\r\n", ""},
      {"0", ""},
      {"", "the file is empty"},
      {"3\r\n7\r\n", "the comm type \"3\" (line 1) is none of 0, 1 or 2"},
      {"telnet\r\n7\r\n", "the comm type \"telnet\" (line 1) is none of 0, 1 or 2"},
      {"2\r\n", "there is no handle (line 2)"},
      {"2\r\n-1\r\n", "the handle \"-1\" (line 2) is not a whole number from 0 up"},
      {"2\r\nsock\r\n", "the handle \"sock\" (line 2) is not a whole number from 0 up"},
  };
  for (const auto& row : rows) {
    // The same bytes go to the check's reader and to the run's reader. Changing one of them
    // without the other breaks the comparison below.
    const Door32LineText reading = readDoor32Line(row.bytes);
    const CallerLine line = callerLineFromDoor32(row.bytes).line;
    // An empty reason stands for a file without a problem, so this line covers good and bad rows
    // alike.
    EXPECT_EQ(row.why, door32Problem(reading)) << row.bytes;
    // Picks what the run's reader must have returned from what the check's reader says. For "2"
    // and "7" that is a socket with handle 7, for "1" and "5" a device with handle 5.
    switch (reading.line) {
      case Door32LineText::Line::Board:
        // Comm type 0 hands nothing over, so the run must be left with a default CallerLine,
        // whatever the second line says.
        EXPECT_EQ(CallerLine{}, line) << row.bytes;
        break;
      case Door32LineText::Line::Device:
        EXPECT_EQ((CallerLine{CallerLine::Kind::Device, reading.handle}), line) << row.bytes;
        break;
      case Door32LineText::Line::Socket:
        EXPECT_EQ((CallerLine{CallerLine::Kind::Socket, reading.handle}), line) << row.bytes;
        break;
      case Door32LineText::Line::None:
        // Compares the kind alone. What else an unopened line carries is not part of the agreement
        // between the two readers.
        EXPECT_EQ(CallerLine::Kind::Unopened, line.kind) << row.bytes;
        break;
    }
  }
}

// A board that writes only DOOR32.SYS: its caller is shown, and the drop
// file's absence is what a run does about it, beside --door32 and beside
// --socket with --door32 alike.
TEST_F(BoardCheckTest, Door32CallerWhereThereIsNoDropFile) {
  files.files.erase("DOOR.SYS");
  files.files["DOOR32.SYS"] =
      "2\r\n7\r\n115200\r\nBBS\r\n12\r\nCarol Day\r\ncarol\r\n30\r\n60\r\n1\r\n3\r\n";
  CheckOptions handedSocketToo = door32At("DOOR32.SYS");
  // Differs from the handle 7 in the file, so the two options do not happen to agree. The caller's
  // details must still come from DOOR32.SYS when the socket is given separately.
  handedSocketToo.socketDescriptor = 9;
  for (const CheckOptions& options : {door32At("DOOR32.SYS"), handedSocketToo}) {
    const BoardCheck check = checkBoard(files, directory, options);
    EXPECT_NE(std::string::npos,
              check.report.find("NOTE: not there now: a run without one takes the caller from "
                                "DOOR32.SYS (below)"))
        << check.report;
    EXPECT_NE(std::string::npos,
              check.report.find("      caller \"Carol Day\", level \"30\", node \"3\": a run "
                                "without a drop file lists this caller\n"))
        << check.report;
    // The plain verdict is expected, not the one that waits for the drop file: with DOOR32.SYS to
    // name the caller, a run can do without it.
    EXPECT_TRUE(check.report.ends_with("Verdict: a run would succeed, with no warnings.\n"))
        << check.report;
  }
  // With a drop file present again, DOOR32.SYS is still described, but its caller is no longer the
  // one listed.
  files.files["DOOR.SYS"] = dropFile();
  EXPECT_NE(std::string::npos,
            checkBoard(files, directory, door32At("DOOR32.SYS"))
                .report.find("node \"3\" (a run lists the drop file's caller)\n"));
}

// What the colour bulletin holds against what line 6 keeps, and a list cut
// short inside an entry.
TEST_F(BoardCheckTest, KeptListAgainstLine6) {
  // Serves only to compose the lists. The configuration that the check reads is set row by row
  // further down.
  RunConfig config;
  config.boardName = "Example Board";
  // Far above the longest list built here, so composing never trims an entry and the list really
  // holds as many callers as asked for.
  config.callerCount = 9999;
  // Builds a list the way successive runs would: compose a bulletin, read its history back, and
  // compose the next one with another caller on top. Starting from one entry, a list of 25 takes
  // 24 rounds of the loop.
  const auto listOf = [&](std::size_t callers) {
    BulletinHistory history;
    std::string bulletin =
        composeBulletin(BulletinVariant::Colour, config, history,
                        formatCallerEntry(config, CallerInfo{}, LocalTime{}), listCountText(1));
    for (std::size_t more = 1; more < callers; ++more) {
      // The bulletin just composed is the sole source of the history, so the lists contain what
      // the program's own reader accepts.
      parseHistory(bulletin, config.callerCount, history);
      bulletin = composeBulletin(BulletinVariant::Colour, config, history,
                                 formatCallerEntry(config, CallerInfo{}, LocalTime{}),
                                 listCountText(more + 1));
    }
    return bulletin;
  };
  struct Row {
    std::size_t held;
    std::string line6;
    std::string finding;
    bool warned;
  } const rows[] = {
      {25, "10",
       "holds 25 kept callers; a run keeps the newest 9 and puts its caller on top\n"
       "      WARNING: a run here cuts the list from 25 to 10 callers, for good: line 6 says "
       "10; where nodes share the list, give them all the same line 6\n",
       true},
      {10, "10", "holds 10 kept callers; a run keeps the newest 9 and puts its caller on top\n",
       false},
      {9, "10", "holds 9 kept callers\n", false},
      {9, "25", "holds 9 kept callers\n", false},
  };
  for (const Row& row : rows) {
    setConfig({{6, row.line6}});
    files.files["CALLERS.ANS"] = listOf(row.held);
    const std::string report = run().report;
    EXPECT_NE(std::string::npos, report.find(row.finding)) << row.held << "\n" << report;
    // Compares both ways: a missing warning fails the row, and so does one that was not expected.
    EXPECT_EQ(row.warned, report.find("WARNING") != std::string::npos) << report;
  }
  // A copy cut off part-way through its third entry, bottom border and all.
  setConfig();
  // Four entries, so that the third is not the last and the cut takes a whole entry and the bottom
  // border with it.
  std::string cut = listOf(4);
  // Byte 199 marks the line under the header. The inner search finds the line break before entry 1
  // and the next search the one before entry 2; adding 2 steps over CR LF, so the variable holds
  // the start of entry 2.
  const std::size_t third = cut.find("\r\n\xba", cut.find("\r\n\xba", cut.find("\xc7")) + 2) + 2;
  // One more search from there leads to the start of entry 3, and 40 bytes of its line are kept.
  // That is enough to be seen as an entry but too few for all its columns.
  cut.resize(cut.find("\r\n\xba", third) + 2 + 40);
  files.files["CALLERS.ANS"] = cut;
  EXPECT_NE(std::string::npos,
            run().report.find("WARNING: the list is cut short inside entry 3 (its line ends "
                              "before its columns do)"))
      << run().report;
}

TEST_F(BoardCheckTest, AConfigurationSavedAsUtf16IsWarned) {
  // These two bytes are the UTF-16 byte-order mark for low byte first, so each character below is
  // followed by its zero byte.
  std::string utf16 = "\xff\xfe";
  // The braces build a string of exactly two characters. Appending a quoted literal would stop at
  // the zero byte and lose it.
  for (const char c : configFile()) utf16 += std::string{c, '\0'};
  files.files["callroll.cfg"] = utf16;
  EXPECT_NE(std::string::npos,
            run().report.find("WARNING: callroll.cfg is saved as UTF-16 (a Windows editor's "
                              "\"Unicode\"): a run reads it with its NUL bytes dropped"))
      << run().report;
}

// The files a run opens for writing beyond replacing them, judged for the
// user the check runs as, and for the board directory's owner when that is
// root checking another user's board.
TEST_F(BoardCheckTest, FilesOfAnotherUserAreWarnedWithTheFix) {
  // Both messages below depend on which user the check judges for, so the test first pins that the
  // fake's user is "bbs".
  EXPECT_NE(std::string::npos,
            run().report.find("  judged for the user \"bbs\", as a run by this user would go\n"));
  // The file belongs to root and this user may not open it. Replacing a file needs rights on the
  // directory, while locking needs the file itself, so this is a fault of its own.
  directory.opens["CALLERS.ANS"] = {true, "root", false};
  directory.opens["CALLERS.ANS.lock"] = {true, "root", false};
  std::string report = run().report;
  EXPECT_NE(std::string::npos,
            report.find("WARNING: the colour bulletin belongs to \"root\" and the user \"bbs\" "
                        "may not open it for writing, as a run does to lock it while the new "
                        "list goes in; as root: chown bbs CALLERS.ANS\n"))
      << report;
  // The lock file gets a message of its own, with its own purpose and its own chown command, as
  // mending one file does not mend the other.
  EXPECT_NE(std::string::npos,
            report.find("WARNING: the lock file belongs to \"root\" and the user \"bbs\" may "
                        "not open it for writing, as a run does to take the list lock, so that "
                        "nodes take turns; as root: chown bbs CALLERS.ANS.lock\n"))
      << report;
  // Root checking the board of "bbs": root's own files are the fault.
  directory.userLook = {"root", true, "bbs"};
  directory.opens["CALLERS.ANS"] = {true, "", true};
  directory.opens["CALLERS.ANS.lock"] = {true, "bbs", true};
  report = run().report;
  EXPECT_NE(std::string::npos,
            report.find("NOTE: checked as root, but the board directory belongs to \"bbs\""))
      << report;
  EXPECT_NE(std::string::npos,
            report.find("WARNING: the colour bulletin belongs to root, the board directory to "
                        "\"bbs\": a board that runs its doors as \"bbs\" may not open it for "
                        "writing, as a run does to lock it while the new list goes in; as root: "
                        "chown bbs CALLERS.ANS\n"))
      << report;
  // The lock file belongs to "bbs" in this part, the same user as the directory, so there is
  // nothing to warn about even though root runs the check.
  EXPECT_EQ(std::string::npos, report.find("WARNING: the lock file")) << report;
}

// On a socket board the line is handed over for the call: COM<n> is not used.
TEST_F(BoardCheckTest, LineHandedByTheBoard) {
  // A port that would draw a warning on a board using COM links. It makes the absence of COM1 from
  // the report mean something.
  directory.ports[1] = {PortLink::Dangling, "", "", ""};
  const std::string handed = "it cannot be looked at outside a call, and COM<n> links are not used";
  BoardCheck check = checkBoard(files, directory, handedSocket(5));
  EXPECT_NE(std::string::npos,
            check.report.find("  the caller's line is the board's socket on descriptor 5\n"));
  EXPECT_NE(std::string::npos, check.report.find(handed));
  // The name must not occur anywhere: with a socket handed over, the state of the links is beside
  // the point and would only mislead.
  EXPECT_EQ(std::string::npos, check.report.find("COM1")) << check.report;

  // Types 2 and 1 describe the descriptor handed over. Type 0 with -1 falls back on the COM links,
  // so the dangling COM1 appears again. Type 0 with handle 5 contradicts itself and earns advice
  // to use --socket=5.
  const struct {
    std::optional<std::string> bytes;  // nothing: no DOOR32.SYS now
    std::string finding;
  } rows[] = {
      {"2\r\n7\r\n", "  the caller's line is the board's socket on descriptor 7\n"},
      {"1\r\n4\r\n", "  the caller's line is the board's serial device on descriptor 4\n"},
      {"0\r\n-1\r\n", "  COM1: that device does not exist\n"},
      {"0\r\n5\r\n",
       "WARNING: line 2 names descriptor 5 all the same: where the board writes comm type 0 "
       "for a telnet caller, that caller is shown nothing; give the door --socket=5 (the "
       "board's socket handle); without it a run logs error 5 for this\n"},
      {"9\r\n",
       "WARNING: the comm type \"9\" (line 1) is none of 0, 1 or 2: a run has no line to "
       "the caller and shows the caller nothing\n"},
      {std::nullopt, "NOTE: not there now: the board writes it for each call"},
  };
  for (const auto& row : rows) {
    // Clears the file of the row before; the last row relies on there being none.
    files.files.erase("DOOR32.SYS");
    if (row.bytes) files.files["DOOR32.SYS"] = *row.bytes;
    check = checkBoard(files, directory, door32At("DOOR32.SYS"));
    EXPECT_NE(std::string::npos, check.report.find(row.finding)) << row.finding << check.report;
    // Even a comm type that gives no line to the caller leaves the verdict a success, since the
    // list is updated all the same.
    EXPECT_TRUE(check.runWouldSucceed) << row.finding;
  }
}

TEST_F(BoardCheckTest, AConnectionTheDoorMakesIsToldAsOne) {
  // Set as in the socket test: were the COM links looked at, this one would show in the report.
  directory.ports[1] = {PortLink::Dangling, "", "", ""};
  CheckOptions options;
  // The connection exists only during a call, so the check can describe it but not try it; the
  // wording "for each call" says so.
  options.connectPort = 2001;
  const BoardCheck check = checkBoard(files, directory, options);
  EXPECT_NE(std::string::npos,
            check.report.find("  the caller's line is the connection the door makes to port "
                              "2001 for each call\n"))
      << check.report;
  EXPECT_EQ(std::string::npos, check.report.find("COM1")) << check.report;
  EXPECT_TRUE(check.runWouldSucceed);
}

// The handle the list shows with --handle, and a pointer to it without.
TEST_F(BoardCheckTest, TheNameTheListShows) {
  const struct {
    std::string handle;
    bool useHandle;
    std::string finding;  // empty: no word on handles at all
  } rows[] = {
      {"ZEPHYR", true, "  listed by the handle \"ZEPHYR\" (line 36), not the real name\n"},
      {"", true, "  no handle on line 36: the list shows the caller's real name (line 10)\n"},
      {"ZEPHYR", false,
       "NOTE: listed by the real name (line 10); --handle lists the handle \"ZEPHYR\" (line "
       "36) instead, which suits a list put on the web\n"},
      {"ALICE BAKER", false, ""},
      {"", false, ""},
  };
  for (const auto& row : rows) {
    files.files["DOOR.SYS"] = dropFile({{36, row.handle}});
    CheckOptions options;
    options.useHandle = row.useHandle;
    const std::string report = checkBoard(files, directory, options).report;
    if (row.finding.empty()) {
      // Searches the whole report for the bare word, so using "handle" in any other message of a
      // plain check would break these rows.
      EXPECT_EQ(std::string::npos, report.find("handle")) << report;
    } else {
      EXPECT_NE(std::string::npos, report.find(row.finding)) << report;
    }
  }
}

TEST_F(BoardCheckTest, Bulletins) {
  // Through a link, the target is named.
  directory.targets["CALLERS.ASC"] = "/srv/nowhere/CALLERS.ASC";
  // Together with the target set above, the failure is about the directory the link leads to. The
  // message therefore says "that directory" and shows the target, where an unlinked name gets "its
  // directory".
  directory.access["CALLERS.ASC"] = WriteAccess::DirectoryMissing;
  BoardCheck check = run();
  EXPECT_NE(std::string::npos,
            check.report.find("FAILS: the plain bulletin \"CALLERS.ASC\" -> "
                              "\"/srv/nowhere/CALLERS.ASC\" cannot be replaced: that directory "
                              "does not exist;"))
      << check.report;
  // Both maps must be emptied, or the later runs in this test would carry the plain bulletin's
  // failure along.
  directory.targets.clear();
  directory.access.clear();

  // Hard links part at the first replacement.
  directory.names["CALLERS.ANS"] = 2;
  EXPECT_NE(std::string::npos,
            run().report.find("WARNING: the file has 2 names (hard links): a run replaces it "
                              "with a new file under this name only"));
  directory.names.clear();

  // What a reset leaves is a list that starts over; a damaged list is kept.
  files.files["CALLERS.ANS"] = "\r\n";
  // The file holds a single empty line. A strict reader would call that damaged, so the check has
  // to recognise it as what a reset leaves.
  check = run();
  EXPECT_NE(std::string::npos,
            check.report.find("holds only the empty line a reset leaves: a run starts a new "
                              "list\n"));
  // Confirms that a list just reset is not reported as a fault.
  EXPECT_EQ(std::string::npos, check.report.find("WARNING")) << check.report;
  // Text that is no bulletin at all. The warning must say where the old file will be kept, because
  // a run would otherwise seem to throw the list away.
  files.files["CALLERS.ANS"] = "edited by hand\r\n";
  EXPECT_NE(std::string::npos,
            run().report.find("WARNING: the colour bulletin is damaged (it ends before it should "
                              "(error 62)): a run starts the list over, keeping the old file as "
                              "\"CALLERS.ANS.damaged\"\n"))
      << run().report;
}

// The verdict on each bulletin's links: another user's link fails the
// check, and the colour bulletin is then not read through it either.
TEST_F(BoardCheckTest, LinksOnABulletinsWay) {
  // The part of the message after the link's name, the same for both bulletins. It tells the
  // owner, what a run does about it and how to mend it.
  const std::string refused =
      "belongs to user 1000, neither this user nor root, so a run does not follow it: it logs 75 "
      "and writes nothing through it; make the link again as this user or as root (ln -sfn), or "
      "name the file itself\n";
  // The refused link is "pub", not the bulletin's own name, so links anywhere on the way to the
  // file count.
  directory.refusedLinks["CALLERS.ASC"] = {"pub", 1000};
  BoardCheck check = run();
  EXPECT_FALSE(check.runWouldSucceed);
  EXPECT_NE(std::string::npos,
            check.report.find("FAILS: the plain bulletin: the link \"pub\" " + refused))
      << check.report;
  directory.refusedLinks.clear();

  directory.refusedLinks["CALLERS.ANS"] = {"CALLERS.ANS", 1000};
  // The run above also looked at the colour bulletin. Its entries must go, or the loop below would
  // find that earlier read.
  files.operations.clear();
  check = run();
  EXPECT_FALSE(check.runWouldSucceed);
  EXPECT_NE(std::string::npos,
            check.report.find("FAILS: the colour bulletin: the link \"CALLERS.ANS\" " + refused))
      << check.report;
  // The refusal is reported a second time as a failed read, since a run cannot fetch the old list
  // through that link either.
  EXPECT_NE(std::string::npos, check.report.find("FAILS: the colour bulletin cannot be read: "));
  // Reading through the link would be a fault even if the report were right, so the log of
  // operations is searched as well.
  for (const std::string& operation : files.operations) EXPECT_NE("read CALLERS.ANS", operation);
  directory.refusedLinks.clear();

  // A link that leads elsewhere but is not refused. It is told to the sysop and does not affect
  // the verdict.
  directory.targets["CALLERS.ANS"] = "../shared/CALLERS.ANS";
  check = run();
  EXPECT_TRUE(check.runWouldSucceed) << check.report;
  EXPECT_NE(std::string::npos,
            check.report.find("its links belong to this user or to root: a run follows them\n"));
}

// The program's own files beside the list: a link or another kind of file
// at the lock file's or the damaged list's copy's name is named.
TEST_F(BoardCheckTest, OwnFilesThatAreNoRegularFiles) {
  // The kind appears word for word in the message. The two files have different consequences: a
  // bad lock file means a fallback lock, while at the copy's name a link gets replaced and a
  // directory prevents the copy.
  struct Row {
    const char* name;
    const char* kind;
    std::string warning;
  } const rows[] = {
      {"CALLERS.ANS.lock", "a symbolic link",
       "WARNING: the lock file \"CALLERS.ANS.lock\" is a symbolic link, not a regular file: a "
       "run does not use it, and nodes take turns by the fallback lock instead; remove it (rm) "
       "and a run makes a new one\n"},
      {"CALLERS.ANS.lock", "a directory", "\"CALLERS.ANS.lock\" is a directory, not a regular"},
      {"CALLERS.ANS.damaged", "a symbolic link",
       "WARNING: \"CALLERS.ANS.damaged\" is a symbolic link, not a regular file: a run that keeps "
       "a damaged list replaces it with the copy, never writing through it\n"},
      {"CALLERS.ANS.damaged", "a directory",
       "WARNING: \"CALLERS.ANS.damaged\" is a directory: a run cannot keep a damaged list there, "
       "and so leaves a damaged list as it is; remove it\n"},
  };
  for (const Row& row : rows) {
    // Assigns a new map instead of adding to it, so one odd file is present per row.
    directory.kinds = {{row.name, row.kind}};
    const std::string report = run().report;
    EXPECT_NE(std::string::npos, report.find(row.warning)) << row.name << "\n" << report;
  }
  // The list lock's own item says so too, rather than that turns go through it.
  directory.kinds = {{"CALLERS.ANS.lock", "a directory"}};
  // The lock file can be opened as far as this look goes. Its kind has to win, or the report would
  // call it usable in one place and unusable in another.
  directory.opens["CALLERS.ANS.lock"] = OpenLook{true, "", true};
  std::string report = run().report;
  EXPECT_NE(std::string::npos, report.find("a run cannot use it: nodes take turns in a lock file "
                                           "of their user's own beside it"))
      << report;
  // The usual sentence about taking turns must give way, not stand beside the one about the
  // fallback.
  EXPECT_EQ(std::string::npos, report.find("nodes take turns on the list through it")) << report;
  directory.opens.clear();
  // Beside the file that the colour bulletin's links lead to.
  directory.targets["CALLERS.ANS"] = "../shared/CALLERS.ANS";
  // The lock file is expected next to the link's target and not next to the link. Nodes that reach
  // one list by different paths thus meet at one lock.
  directory.kinds = {{"../shared/CALLERS.ANS.lock", "a FIFO"}};
  EXPECT_NE(std::string::npos,
            run().report.find("the lock file \"../shared/CALLERS.ANS.lock\" is a FIFO"));
}

// The colour bulletin's file system, named under it; a network volume whose
// locks stay on this machine is a warning.
TEST_F(BoardCheckTest, TheListsFileSystem) {
  struct Row {
    VolumeLook volume;
    std::string line;  // empty: no line about the file system
    bool warned;
  } const rows[] = {
      {{VolumeKind::Local, "ext4", false},
       "      its directory is on ext4, of this machine alone\n",
       false},
      {{VolumeKind::Nfs, "nfs4", false},
       "NOTE: its directory is on nfs4, a network volume (NFS): nodes on other machines that "
       "mount it take turns through its record locks, held by the server; the sysop guide's "
       "\"Nodes on several machines\" says what each volume gives\n",
       false},
      {{VolumeKind::Nfs, "nfs", false},
       "held by the server (NFSv3: through its lock manager",
       false},
      {{VolumeKind::Nfs, "nfs", true},
       "WARNING: its directory is on nfs mounted with local locks only (nolock, local_lock=all "
       "or local_lock=posix): nodes on other machines do not see this machine's locks",
       true},
      {{VolumeKind::Smb, "cifs", true},
       "WARNING: its directory is on cifs mounted with nobrl",
       true},
      {{VolumeKind::Fuse, "fuse.glusterfs", false},
       "NOTE: its directory is on fuse.glusterfs, a network volume (GlusterFS)",
       false},
      {{VolumeKind::Fuse, "fuse.sshfs", false},
       "NOTE: its directory is on fuse.sshfs, a FUSE file system",
       false},
      {{VolumeKind::Unknown, "", false}, "", false},
  };
  for (const Row& row : rows) {
    // Adds the file system's type to failures in this round, as several rows share the same
    // checks.
    SCOPED_TRACE(row.volume.type);
    directory.volumes["CALLERS.ANS"] = row.volume;
    const BoardCheck check = run();
    EXPECT_TRUE(check.runWouldSucceed);
    // The search for the row's text starts here, so it must follow the colour bulletin's heading.
    // If the heading were missing, the position would be npos and the search would fail too.
    const std::size_t colour = check.report.find("Colour bulletin");
    if (row.line.empty()) {
      EXPECT_EQ(std::string::npos, check.report.find("its directory is on")) << check.report;
    } else {
      EXPECT_NE(std::string::npos, check.report.find(row.line, colour)) << check.report;
    }
    // A network volume alone is no warning; locks that do not reach the other machines are.
    EXPECT_EQ(row.warned, check.report.find("WARNING") != std::string::npos) << check.report;
  }
}

TEST_F(BoardCheckTest, ConfigurationFileFindings) {
  files.files["callroll.cfg"] = "\xEF\xBB\xBF" + configFile();
  BoardCheck check = run();
  EXPECT_NE(std::string::npos, check.report.find("NOTE: callroll.cfg starts with a UTF-8 "
                                                 "byte-order mark"));
  EXPECT_NE(std::string::npos, check.report.find("a run uses: \"Example Board\"\n"));
  // The mark is harmless to a run and gets a note, so the verdict still counts no warnings.
  EXPECT_TRUE(check.report.ends_with("with no warnings.\n")) << check.report;

  // The second argument sets the line end. CR CR LF arises when a CR LF file has its LF turned
  // into CR LF again.
  files.files["callroll.cfg"] = configFile({}, "\r\r\n");
  EXPECT_NE(std::string::npos, run().report.find("WARNING: lines end in CR CR LF: CR LF line ends "
                                                 "converted once more"));

  // Limits with their figures: 36 letters make a title of 81 columns, so 45 columns are taken by
  // the rest and 35 letters just fit in 80. In the name with two special characters the accented e
  // can be written in code page 437 and the euro sign cannot, so 1 is counted.
  const struct {
    int line;
    std::string text;
    std::string finding;
  } rows[] = {
      {9, "100000", "a run uses: sounds for 54.9 seconds where a speaker exists (100000)\n"},
      {9, "100000", "WARNING: the alarm sounds for 54.9 seconds where a speaker exists"},
      {9, "1", "a run uses: sounds for 0.3 seconds where a speaker exists (1)\n"},
      {1, std::string(36, 'B'),
       "WARNING: the board name is 36 characters long: the title line is "
       "81 columns wide, past the screen's 80 (35 characters fit)\n"},
      {1, "Caf\xC3\xA9 \xE2\x82\xAC",
       "WARNING: 1 character of the board name cannot be written in "
       "code page 437 and becomes '?'\n"},
      {1, "Caf\xC3\xA9", "  Line 1, board name, in the bulletin title: \"Caf\x82\"\n"},
      {12, "20",
       "WARNING: beyond 14: no title colour (15 to 30 count on into the board types and "
       "the month names)\n"},
  };
  for (const auto& row : rows) {
    setConfig({{row.line, row.text}});
    check = run();
    EXPECT_NE(std::string::npos, check.report.find(row.finding)) << row.finding << check.report;
  }
  // The other side of the limit: 35 letters plus 45 fixed columns make exactly 80, and no warning
  // may appear.
  setConfig({{1, std::string(35, 'B')}});
  EXPECT_EQ(std::string::npos, run().report.find("WARNING")) << run().report;
  // A short alarm is described without a warning, in contrast to the 100000 above.
  setConfig({{9, "4"}});
  EXPECT_EQ(std::string::npos, run().report.find("WARNING")) << run().report;

  // Here the configuration itself is absent and exists only in another letter case, so the check
  // must still point to the file it found.
  files.files.erase("callroll.cfg");
  directory.otherCase["callroll.cfg"] = "CALLROLL.CFG";
  EXPECT_NE(std::string::npos, run().report.find("NOTE: there is \"CALLROLL.CFG\""));
}

TEST_F(BoardCheckTest, LocalScreen) {
  // The locale look gives the name, whether it is installed, and whether it speaks UTF-8. The port
  // in the drop file matters as well: UTF-8 goes only to a caller on no port.
  const struct {
    LocaleLook locale;
    LineChanges drop;
    std::string finding;
    bool warned;
  } rows[] = {
      {{"C", true, false},
       {},
       "  locale \"C\": not UTF-8, so the local screen gets code page 437 "
       "as it is\n",
       false},
      {{"fr_FR.UTF-8", false, false}, {}, "  locale \"fr_FR.UTF-8\": not installed here\n", true},
      {{"C.UTF-8", true, true},
       {},
       "NOTE: the local screen gets the list in UTF-8, as a sysop's "
       "UTF-8 console wants; but the drop file names no port (COM0:)",
       false},
      // On a COM1 link and on standard input and output alike (the boards
      // that write COM1: whatever the line), code page 437 unconverted.
      {{"C.UTF-8", true, true},
       {{1, "COM1:"}},
       "this caller is on a port and gets code page 437 whatever the locale\n",
       false},
      {{"C.UTF-8", true, true},
       {{1, "COM2:"}},
       "this caller is on a port and gets code page 437 whatever the locale\n",
       false},
  };
  for (const auto& row : rows) {
    directory.localeLook = row.locale;
    // COM1 leads to a terminal, while nothing is set for COM2, so the two port rows cover a caller
    // on a link and one on standard input and output.
    directory.ports[1] = {PortLink::Present, "", "", ""};
    files.files["DOOR.SYS"] = dropFile(row.drop);
    const BoardCheck check = run();
    EXPECT_NE(std::string::npos, check.report.find(row.finding)) << row.finding << check.report;
    EXPECT_EQ(row.warned, check.report.find("WARNING") != std::string::npos) << check.report;
    // The advice to run with LC_ALL=C only where the caller would get UTF-8.
    EXPECT_EQ(row.drop.empty() && row.locale.speaksUtf8,
              check.report.find("LC_ALL=C") != std::string::npos)
        << check.report;
  }
}

TEST_F(BoardCheckTest, ReportInUtf8ForAUtf8Screen) {
  // The name is stored as the code page 437 byte 82 (hex), while the screen set on the next line
  // speaks UTF-8.
  setConfig({{1, "Caf\x82"}});
  directory.localeLook = {"C.UTF-8", true, true};
  // The single byte must come out as the two bytes C3 A9. The conversion is for the report alone;
  // a run goes on using the code page 437 name.
  EXPECT_NE(std::string::npos, run().report.find("a run uses: \"Caf\xC3\xA9\""));
  // Typed in UTF-8, shown as typed.
  setConfig({{1, "Caf\xC3\xA9"}});
  // Converting text that is already UTF-8 once more would garble it, so the name must come through
  // unchanged.
  EXPECT_NE(std::string::npos,
            run().report.find("board name, in the bulletin title: \"Caf\xC3\xA9\""));
}

}  // namespace
}  // namespace callroll
