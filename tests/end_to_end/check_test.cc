// `callroll --check` run by hand in real board directories: each thing a
// sysop gets wrong shows as its warning or failure, the verdict and the exit
// status say whether a run would succeed, and the directory is left exactly
// as it was.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/board_files.h"
#include "support/program_run.h"
#include "support/temp_dir.h"

namespace callroll {
namespace {

namespace fs = std::filesystem;
using testkit::configFile;
using testkit::dropFile;
using testkit::EnvironmentSettings;
using testkit::LineChanges;
using testkit::ProgramResult;
using testkit::runProgram;
using testkit::ScopedTempDir;

constexpr std::string_view kSucceedsCleanly = "Verdict: a run would succeed, with no warnings.\n";
constexpr std::string_view kSucceedsWithOneWarning =
    "Verdict: a run would succeed, with 1 warning.\n";
constexpr std::string_view kFails = "Verdict: a run would fail: ";

// The example board: its configuration and drop file, no bulletins yet.
void exampleBoard(const ScopedTempDir& board, const LineChanges& config = {}) {
  board.write("callroll.cfg", configFile(config));
  board.write("DOOR.SYS", dropFile());
}

ProgramResult check(const ScopedTempDir& board,
                    const EnvironmentSettings& locale = {{"LC_ALL", "C"}}) {
  return runProgram(board.path(), {"--check"}, locale);
}

bool localeExists(const char* name) {
  return std::setlocale(LC_CTYPE, name) != nullptr && std::setlocale(LC_CTYPE, "C") != nullptr;
}

struct BoardRow {
  const char* name;
  std::function<void(const ScopedTempDir&)> setUp;
  std::string_view finding;  // a line of the report
  std::string_view verdict;  // the start of the last line
  int exitStatus;
};

TEST(CheckCommand, EachFindingInARealBoardDirectory) {
  const BoardRow rows[] = {
      {"clean board", [](auto& b) { exampleBoard(b); }, "      a run uses: 10\n", kSucceedsCleanly,
       0},
      {"letter O for a zero",
       [](auto& b) {
         exampleBoard(b, {{6, "1O"}});
       },
       "      WARNING: \"O\" after the number is dropped: read as 1\n", kSucceedsWithOneWarning, 0},
      {"Yes on a Y/N line",
       [](auto& b) {
         exampleBoard(b, {{13, "Yes"}});
       },
       "      WARNING: \"Yes\": only Y or N belongs here; read as N\n", kSucceedsWithOneWarning, 0},
      {"title colour out of range",
       [](auto& b) {
         exampleBoard(b, {{12, "20"}});
       },
       "      WARNING: beyond 14: a count into the other built-in words\n", kSucceedsWithOneWarning,
       0},
      {"level list cut short",
       [](auto& b) {
         exampleBoard(b, {{5, "10 20,25 30"}});
       },
       "      WARNING: \"20,25\" is read as 20: only blanks separate levels\n",
       kSucceedsWithOneWarning, 0},
      {"lower-case y for FOSSIL",
       [](auto& b) {
         exampleBoard(b, {{17, "y"}});
       },
       "      WARNING: a lower-case y reads as N on this line: only a capital Y means yes\n",
       kSucceedsWithOneWarning, 0},
      {"board name that breaks the list",
       [](auto& b) {
         exampleBoard(b, {{1, "Main \xC7 Board"}});
       },
       "      WARNING: a list written with these settings does not read back: every run starts the "
       "list over (a character of the board name or the head code marks a line of the list)\n",
       kSucceedsWithOneWarning, 0},
      {"caller count of 0",
       [](auto& b) {
         exampleBoard(b, {{6, "0"}});
       },
       "      FAILS: line 6: the caller count must be a whole number from 1 to 9999; a run shows "
       "the configuration screen\n",
       kFails, 1},
      {"bulletin directory missing",
       [](auto& b) {
         exampleBoard(b, {{3, "gone/CALLERS.ASC"}});
       },
       "      FAILS: the plain bulletin \"gone/CALLERS.ASC\" cannot be replaced: its directory "
       "does not exist; a run shows the failure on the local screen and ends\n",
       kFails, 1},
      {"read-only bulletin",
       [](auto& b) {
         exampleBoard(b);
         b.write("CALLERS.ASC", "\r\n");
         fs::permissions(b.file("CALLERS.ASC"), fs::perms::owner_read);
       },
       "      FAILS: the plain bulletin \"CALLERS.ASC\" cannot be replaced: it is read-only; a run "
       "shows the failure on the local screen and ends\n",
       kFails, 1},
      {"drop file missing", [](auto& b) { b.write("callroll.cfg", configFile()); },
       "      FAILS: the drop file cannot be read: File not found (53); a run shows the drop-file "
       "screen\n",
       kFails, 1},
      {"no configuration", [](auto& b) { b.write("DOOR.SYS", dropFile()); },
       "      FAILS: callroll.cfg cannot be read: File not found (53); a run shows the "
       "configuration screen\n",
       kFails, 1},
      {"sixteen lines",
       [](auto& b) {
         std::string config = configFile();
         config.resize(config.rfind("N\r\n"));
         b.write("callroll.cfg", config);
       },
       "      FAILS: callroll.cfg needs 17 lines: a run shows the configuration screen\n", kFails,
       1},
      {"dangling COM link",
       [](auto& b) {
         exampleBoard(b);
         fs::create_symlink("/dev/ttyUSB-unplugged", b.file("COM2"));
       },
       "  COM2 is a link to something that does not exist\n", kSucceedsWithOneWarning, 0},
      {"damaged colour bulletin",
       [](auto& b) {
         exampleBoard(b);
         b.write("CALLERS.ANS", "edited by hand\r\nno frame at all\r\n");
       },
       "      WARNING: the colour bulletin is damaged (Input past end of file (62)): a run starts "
       "the list over and the callers kept in it are lost\n",
       kSucceedsWithOneWarning, 0},
  };
  for (const BoardRow& row : rows) {
    const ScopedTempDir board;
    row.setUp(board);
    const ProgramResult result = check(board);
    EXPECT_NE(std::string::npos, result.output.find(row.finding)) << row.name << "\n"
                                                                  << result.output;
    const std::size_t verdict = result.output.rfind("Verdict: ");
    EXPECT_EQ(row.verdict, std::string_view(result.output).substr(verdict, row.verdict.size()))
        << row.name << "\n"
        << result.output;
    EXPECT_EQ(row.exitStatus, result.exitStatus) << row.name;
  }
}

// A board that shows the list at the console on a UTF-8 locale hands a
// caller on standard input and output UTF-8.
TEST(CheckCommand, Utf8LocaleWithALocalCallerIsWarned) {
  if (!localeExists("C.UTF-8")) GTEST_SKIP() << "no C.UTF-8 locale here";
  const ScopedTempDir board;
  exampleBoard(board);
  const ProgramResult result = check(board, {{"LC_ALL", "C.UTF-8"}});
  EXPECT_NE(std::string::npos, result.output.find("WARNING: the locale's character set is UTF-8"))
      << result.output;
  EXPECT_EQ(0, result.exitStatus);
}

TEST(CheckCommand, DirOptionChecksThatDirectory) {
  const ScopedTempDir board;
  exampleBoard(board, {{6, "1O"}});
  const ScopedTempDir elsewhere;
  const ProgramResult result =
      runProgram(elsewhere.path(), {"--check", "--dir=" + board.path()}, {{"LC_ALL", "C"}});
  EXPECT_NE(std::string::npos, result.output.find("\"O\" after the number is dropped"))
      << result.output;
  EXPECT_EQ(0, result.exitStatus);
  EXPECT_EQ(
      1, runProgram(elsewhere.path(), {"--check", "--dir=" + board.file("none")}, {{"LC_ALL", "C"}})
             .exitStatus);
}

// Every entry below the directory: its kind, permission bits, bytes or link target.
std::map<std::string, std::string> snapshot(const ScopedTempDir& board) {
  std::map<std::string, std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(board.path())) {
    struct stat status {};
    lstat(entry.path().c_str(), &status);
    std::ostringstream held;
    held << std::oct << status.st_mode << ' ';
    if (entry.is_symlink()) {
      held << fs::read_symlink(entry.path()).string();
    } else if (entry.is_regular_file()) {
      std::ifstream file(entry.path(), std::ios::binary);
      held << file.rdbuf();
    }
    entries[fs::relative(entry.path(), board.path()).string()] = held.str();
  }
  return entries;
}

// A board after a few calls, with a damaged plain bulletin, a dangling link
// and a typo: the check leaves every file as it found it and makes none.
TEST(CheckCommand, LeavesTheBoardDirectoryByteIdentical) {
  const ScopedTempDir board;
  exampleBoard(board, {{7, "1O"}});
  for (int call = 0; call < 2; ++call) runProgram(board.path());
  ASSERT_TRUE(board.exists("CALLERS.ANS"));
  board.write("CALLERS.ASC", "scribbled");
  fs::create_symlink("/dev/ttyUSB-unplugged", board.file("COM3"));
  const auto before = snapshot(board);
  const ProgramResult result = check(board);
  EXPECT_NE(std::string::npos, result.output.find("holds 2 kept callers")) << result.output;
  EXPECT_EQ(before, snapshot(board));
}

}  // namespace
}  // namespace callroll
