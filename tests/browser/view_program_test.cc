// The callroll-view program as a sysop runs it: its command line, its exit
// status and messages, and what it writes.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "command_run.h"
#include "support/bytes.h"
#include "support/temp_dir.h"
#include "support/worked_example.h"

namespace callroll::testkit {
namespace {

// The box characters of code page 437 that bulletins use, as Unicode.
const std::map<unsigned char, std::string> kBoxCharacters = {
    {201, "╔"}, {205, "═"}, {187, "╗"}, {186, "║"}, {199, "╟"},
    {196, "─"}, {182, "╢"}, {200, "╚"}, {188, "╝"}, {179, "│"},
};

// Maps the text byte by byte: one byte 205 becomes the three UTF-8 bytes of ═, and a byte missing
// from the table is copied as it is. A byte above 127 that the table lacks would therefore stay a
// lone byte in the expected text, so a bulletin that uses another such character needs a new table
// entry first.
std::string withUnicodeBoxes(std::string_view cp437) {
  std::string text;
  for (const char c : cp437) {
    const auto box = kBoxCharacters.find(static_cast<unsigned char>(c));
    text += box == kBoxCharacters.end() ? std::string(1, c) : box->second;
  }
  return text;
}

// Cuts the control code line off a bulletin to get the text expected with --codes=skip. The file
// must hold a CR LF: without one, npos + 2 wraps round to 1 and just the first byte would go.
std::string withoutFirstLine(const std::string& file) { return file.substr(file.find("\r\n") + 2); }

// GoogleTest builds a new fixture for each test, so each starts with its own directory and two
// fresh bulletins. A test may add files or change a bulletin's times without touching the next
// one.
class ViewProgram : public ::testing::Test {
 protected:
  ViewProgram() {
    dir_.write("CALLERS.ANS", exampleColourBulletin());
    dir_.write("CALLERS.ASC", examplePlainBulletin());
  }

  // The arguments come in by value because the program's path is put in front of them as argv[0].
  // The default limit of runCommand applies, so a viewer that hangs shows up as exit status -1.
  CommandResult view(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), viewerPath());
    return runCommand(arguments);
  }

  ScopedTempDir dir_;
};

// A wrong command line ends with status 2 and a hint at --help, while a file that cannot be used
// ends with status 1, as the tests below expect.
TEST_F(ViewProgram, WrongCommandLinesFailWithAMessage) {
  struct Row {
    std::vector<std::string> arguments;
    const char* message;
  };
  const Row rows[] = {
      {{}, "no bulletin file given"},
      {{"--colour", "CALLERS.ANS"}, "unknown option '--colour'"},
      {{"--codes=hide", "CALLERS.ANS"}, "--codes takes show or skip, not 'hide'"},
      {{"CALLERS.ANS", "-o"}, "-o needs a value"},
      {{"CALLERS.ANS", "CALLERS.ASC"}, "only one bulletin file can be shown at a time"},
  };
  for (const Row& row : rows) {
    std::vector<std::string> arguments = row.arguments;
    for (std::string& argument : arguments) {
      // Bare bulletin names become full paths to files that exist, so a missing file cannot be the
      // cause of the failure. Options such as --codes=hide pass unchanged.
      if (argument.starts_with("CALLERS")) argument = dir_.file(argument);
    }
    const CommandResult result = view(arguments);
    EXPECT_EQ(2, result.exitStatus) << row.message;
    EXPECT_EQ("callroll-view: " + std::string(row.message) +
                  "\nTry 'callroll-view --help' for more information.\n",
              result.errors);
    EXPECT_EQ("", result.output) << row.message;
  }
}

TEST_F(ViewProgram, HelpGoesToStandardOutput) {
  const CommandResult result = view({"--help"});
  EXPECT_EQ(0, result.exitStatus);
  EXPECT_TRUE(result.output.starts_with("Usage: callroll-view [OPTION]... BULLETIN\n"));
  EXPECT_NE(std::string::npos, result.output.find("--codes=skip"));
  EXPECT_EQ("", result.errors);
}

TEST_F(ViewProgram, VersionIsTheDoors) {
  const CommandResult result = view({"--version"});
  EXPECT_EQ(0, result.exitStatus);
  // The version macro must expand to a string literal, since it is joined to its neighbours at
  // compile time.
  EXPECT_EQ("callroll-view " CALLROLL_EXPECTED_VERSION "\n", result.output);
  EXPECT_EQ("", result.errors);
}

TEST_F(ViewProgram, UnreadableBulletinFailsNamingIt) {
  struct Row {
    std::string path;
    const char* reason;
  };
  // Linux lets a directory be opened read-only and fails with EISDIR at the read, so checking the
  // open alone would miss the second row.
  const Row rows[] = {
      {dir_.file("MISSING.ANS"), "No such file or directory"},
      {dir_.path(), "Is a directory"},
  };
  for (const Row& row : rows) {
    const CommandResult result = view({row.path});
    EXPECT_EQ(1, result.exitStatus) << row.path;
    EXPECT_EQ("callroll-view: " + row.path + ": " + row.reason + "\n", result.errors);
    EXPECT_EQ("", result.output) << row.path;
  }
}

TEST_F(ViewProgram, PlainBulletinOnTheTerminal) {
  const std::string body = withUnicodeBoxes(withoutFirstLine(examplePlainBulletin()));
  const CommandResult skipped = view({"--codes=skip", dir_.file("CALLERS.ASC")});
  EXPECT_EQ(0, skipped.exitStatus);
  EXPECT_TRUE(bytesEqual(body, skipped.output));
  // The plain variant's control code line is the head code and FF.
  const CommandResult shown = view({dir_.file("CALLERS.ASC")});
  EXPECT_EQ(0, shown.exitStatus);
  // Without --codes the terminal view shows the line. FF is byte 12 and appears as ^ followed by
  // character 12 + 64 = 76, which is L.
  EXPECT_TRUE(bytesEqual("{NS^L\r\n" + body, shown.output));
}

TEST_F(ViewProgram, ColourBulletinOnTheTerminalKeepsItsColours) {
  const CommandResult result = view({"--codes", "skip", dir_.file("CALLERS.ANS")});
  EXPECT_EQ(0, result.exitStatus);
  // The colour view ends with one sequence more than the bulletin holds: SGR 0, which resets the
  // attributes so that the last colour does not carry over to the sysop's prompt.
  EXPECT_TRUE(bytesEqual(withUnicodeBoxes(withoutFirstLine(exampleColourBulletin())) + sgr(0),
                         result.output));
  EXPECT_EQ("", result.errors);
}

TEST_F(ViewProgram, StopsAtTheEndOfFileMark) {
  // Byte 26 is the DOS end-of-file mark. The expected output is that of the unmarked bulletin, so
  // neither the mark nor the record behind it may appear.
  dir_.write("MARKED.ASC", examplePlainBulletin() + byte(26) + "SAUCE00 record");
  const CommandResult result = view({"--codes=skip", dir_.file("MARKED.ASC")});
  EXPECT_EQ(0, result.exitStatus);
  EXPECT_TRUE(
      bytesEqual(withUnicodeBoxes(withoutFirstLine(examplePlainBulletin())), result.output));
}

TEST_F(ViewProgram, ControlCodeLineShownAsText) {
  const CommandResult result = view({"--codes=show", dir_.file("CALLERS.ANS")});
  EXPECT_EQ(0, result.exitStatus);
  // ESC is byte 27 and 27 + 64 = 91 is [, so ESC[2J reads ^[[2J. Only the control code line is
  // spelled out this way: the title line after it still starts with a real colour sequence.
  EXPECT_TRUE(result.output.starts_with("^[[2J^[[s{NS^[[u" + std::string(11, ' ') + "\r\n" +
                                        sgr(1, 37, 40) + " /"));
}

TEST_F(ViewProgram, WritesTheOutputFile) {
  const CommandResult result =
      view({"--html", "-o", dir_.file("page.html"), dir_.file("CALLERS.ANS")});
  EXPECT_EQ(0, result.exitStatus);
  EXPECT_EQ("", result.output);
  EXPECT_TRUE(dir_.read("page.html").starts_with("<!DOCTYPE html>\n"));
}

// The page says when the bulletin was last written, in the zone TZ names.
TEST_F(ViewProgram, HtmlSaysWhenTheListWasLastUpdated) {
  // tm_year counts from 1900 and tm_mon from 0, so this is 5 January 2027, 21:05. timegm takes it
  // as UTC whatever TZ says.
  std::tm written{};
  written.tm_year = 2027 - 1900;
  written.tm_mon = 0;
  written.tm_mday = 5;
  written.tm_hour = 21;
  written.tm_min = 5;
  const timespec times[2] = {{timegm(&written), 0}, {timegm(&written), 0}};
  // The second entry of times is the modification time. This ASSERT may return early because TZ
  // has not been changed yet.
  ASSERT_EQ(0, utimensat(AT_FDCWD, dir_.file("CALLERS.ANS").c_str(), times, 0));
  const char* const zoneBefore = std::getenv("TZ");
  // The value is copied because setenv may invalidate the pointer that getenv returned.
  const std::string kept = zoneBefore == nullptr ? "" : zoneBefore;
  // POSIX zone strings count hours west of Greenwich: EST5 is five hours behind UTC, so 21:05
  // becomes 16:05 and the offset is written -05:00.
  const struct {
    const char* zone;
    const char* shown;
  } rows[] = {
      {"UTC0", "<time datetime=\"2027-01-05T21:05:00+00:00\">2027-01-05 21:05 +00:00</time>"},
      {"EST5", "<time datetime=\"2027-01-05T16:05:00-05:00\">2027-01-05 16:05 -05:00</time>"},
  };
  for (const auto& row : rows) {
    setenv("TZ", row.zone, 1);
    const CommandResult result = view({"--html", dir_.file("CALLERS.ANS")});
    // An ASSERT here would return before TZ is put back and leave the changed zone to later tests.
    EXPECT_NE(std::string::npos, result.output.find("Last updated " + std::string(row.shown)))
        << row.zone << ": " << result.output.substr(result.output.find("</pre>"));
  }
  // An unset TZ and an empty one mean different zones, so a variable that was not there is
  // removed, not set to an empty string.
  if (zoneBefore == nullptr) {
    unsetenv("TZ");
  } else {
    setenv("TZ", kept.c_str(), 1);
  }
}

// Asked for, the head code is on the web page too.
TEST_F(ViewProgram, HtmlShowsTheControlCodeLineOnlyWhenAsked) {
  // The default differs from the terminal's: a page leaves the control code line out unless
  // --codes=show is given.
  EXPECT_EQ(std::string::npos, view({"--html", dir_.file("CALLERS.ANS")}).output.find("{NS"));
  EXPECT_NE(std::string::npos,
            view({"--html", "--codes=show", dir_.file("CALLERS.ANS")}).output.find("^[[2J^[[s{NS"));
  // A file without a title line is titled with its name.
  dir_.write("OTHER.ANS", "no title here\r\n");
  // The three escaped bytes are an en dash in UTF-8. The viewer is given a full path, but the
  // title holds the file name alone.
  EXPECT_NE(std::string::npos,
            view({"--html", dir_.file("OTHER.ANS")})
                .output.find("<title>Last callers \xe2\x80\x93 OTHER.ANS</title>"));
}

TEST_F(ViewProgram, NeverOverwritesTheBulletinItself) {
  const CommandResult result =
      view({"--html", "--output=" + dir_.file("CALLERS.ANS"), dir_.file("CALLERS.ANS")});
  EXPECT_EQ(1, result.exitStatus);
  EXPECT_EQ("callroll-view: " + dir_.file("CALLERS.ANS") + ": is the bulletin itself\n",
            result.errors);
  // The refusal has to come before the output is opened for writing, since truncating the file
  // would already have lost the list.
  EXPECT_TRUE(bytesEqual(exampleColourBulletin(), dir_.read("CALLERS.ANS")));
}

}  // namespace
}  // namespace callroll::testkit
