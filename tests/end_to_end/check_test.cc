// `callroll --check` run by hand in real board directories: each thing a
// sysop gets wrong shows as its warning or failure, the verdict and the exit
// status say whether a run would succeed, and the directory is left exactly
// as it was.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <clocale>
#include <ctime>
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
constexpr std::string_view kSucceedsOnceWritten =
    "Verdict: a run would succeed once the board has written the drop file, with no warnings.\n";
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
       "      WARNING: beyond 14: no title colour (15 to 30 count on into the board types and the "
       "month names)\n",
       kSucceedsWithOneWarning, 0},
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
      {"board name holding the separator's byte 199, after three calls",
       [](auto& b) {
         exampleBoard(b, {{1, "Main \xC7 Board"}});
         for (int call = 0; call < 3; ++call) runProgram(b.path());
       },
       "      holds 3 kept callers\n", kSucceedsCleanly, 0},
      {"plain bulletin on the configuration file (a typo)",
       [](auto& b) {
         exampleBoard(b, {{3, "callroll.cfg"}});
       },
       "      FAILS: line 3, the plain bulletin \"callroll.cfg\" names the configuration file "
       "\"callroll.cfg\", directly or through links",
       kFails, 1},
      {"both bulletins one file through a link",
       [](auto& b) {
         exampleBoard(b, {{3, "web/CALLERS.ANS"}});
         fs::create_directory_symlink(".", b.file("web"));
       },
       "      FAILS: line 3, the plain bulletin \"web/CALLERS.ANS\" names line 4, the colour "
       "bulletin \"CALLERS.ANS\"",
       kFails, 1},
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
      {"drop file written for each call, none now",
       [](auto& b) { b.write("callroll.cfg", configFile()); },
       "      NOTE: not there now: the board writes it for each call", kSucceedsOnceWritten, 0},
      {"drop file that cannot be read",
       [](auto& b) {
         exampleBoard(b);
         fs::remove(b.file("DOOR.SYS"));
         fs::create_directory(b.file("DOOR.SYS"));
       },
       "      FAILS: the drop file cannot be read: ", kFails, 1},
      {"no configuration", [](auto& b) { b.write("DOOR.SYS", dropFile()); },
       "      FAILS: callroll.cfg cannot be read: there is no such file (error 53); a run shows "
       "the configuration screen\n",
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
       "  COM2 -> \"/dev/ttyUSB-unplugged\": that device does not exist\n", kSucceedsWithOneWarning,
       0},
      {"COM link to /dev/null on the caller's port",
       [](auto& b) {
         exampleBoard(b);
         b.write("DOOR.SYS", dropFile({{1, "COM1:"}}));
         fs::create_symlink("/dev/null", b.file("COM1"));
       },
       "  COM1 -> \"/dev/null\": a device that is no terminal, not a terminal\n",
       kSucceedsWithOneWarning, 0},
      {"COM a regular file",
       [](auto& b) {
         exampleBoard(b);
         b.write("COM1", "");
       },
       "  COM1: a regular file, not a terminal\n", kSucceedsWithOneWarning, 0},
      {"COM a directory",
       [](auto& b) {
         exampleBoard(b);
         fs::create_directory(b.file("COM4"));
       },
       "  COM4: a directory, not a terminal\n", kSucceedsWithOneWarning, 0},
      {"speed too large for the port",
       [](auto& b) {
         exampleBoard(b);
         b.write("DOOR.SYS", dropFile({{1, "COM1:"}, {2, "2147483647"}}));
       },
       "      WARNING: line 2, the connect speed \"2147483647\", is too large for a port",
       kSucceedsWithOneWarning, 0},
      {"bulletin shared through a hard link",
       [](auto& b) {
         exampleBoard(b);
         b.write("CALLERS.ASC", "\r\n");
         fs::create_hard_link(b.file("CALLERS.ASC"), b.file("WEB.ASC"));
       },
       "      WARNING: the file has 2 names (hard links)", kSucceedsWithOneWarning, 0},
      {"bulletin linked into a missing directory",
       [](auto& b) {
         exampleBoard(b);
         fs::create_symlink("/srv/nowhere/CALLERS.ANS", b.file("CALLERS.ANS"));
       },
       "      FAILS: the colour bulletin \"CALLERS.ANS\" -> \"/srv/nowhere/CALLERS.ANS\" cannot "
       "be replaced: that directory does not exist;",
       kFails, 1},
      {"drop file in other letter case",
       [](auto& b) {
         b.write("callroll.cfg", configFile());
         b.write("door.sys", dropFile());
       },
       "      WARNING: there is \"door.sys\": Linux tells letter case apart in names, so a run "
       "does not find \"DOOR.SYS\" and shows the drop-file screen; write \"door.sys\" on line "
       "2, as the board names it\n",
       "Verdict: a run would succeed once the board has written the drop file, with 1 warning.\n",
       0},
      {"a node keeping 10 on a list another node grew to 12",
       [](auto& b) {
         exampleBoard(b, {{6, "25"}});
         for (int call = 0; call < 12; ++call) runProgram(b.path());
         b.write("callroll.cfg", configFile({{6, "10"}}));
       },
       "      holds 12 kept callers; a run keeps the newest 9 and puts its caller on top\n"
       "      WARNING: a run here cuts the list from 12 to 10 callers, for good",
       kSucceedsWithOneWarning, 0},
      {"configuration saved as UTF-16",
       [](auto& b) {
         std::string utf16 = "\xff\xfe";
         for (const char c : configFile()) utf16 += std::string{c, '\0'};
         b.write("callroll.cfg", utf16);
         b.write("DOOR.SYS", dropFile());
       },
       "      WARNING: callroll.cfg is saved as UTF-16", kSucceedsWithOneWarning, 0},
      {"list cut short inside an entry",
       [](auto& b) {
         exampleBoard(b);
         for (int call = 0; call < 3; ++call) runProgram(b.path());
         const std::string list = b.read("CALLERS.ANS");
         b.write("CALLERS.ANS", list.substr(0, list.rfind("\r\n\xba") + 30));
       },
       "      WARNING: the list is cut short inside entry 3", kSucceedsWithOneWarning, 0},
      {"empty drop file",
       [](auto& b) {
         exampleBoard(b);
         b.write("DOOR.SYS", "");
       },
       "      WARNING: the drop file is empty: a run puts a blank entry on the list\n",
       kSucceedsWithOneWarning, 0},
      {"damaged colour bulletin",
       [](auto& b) {
         exampleBoard(b);
         b.write("CALLERS.ANS", "edited by hand\r\nno frame at all\r\n");
       },
       "      WARNING: the colour bulletin is damaged (it ends before it should (error 62)): a run "
       "starts the list over, keeping the old file as \"CALLERS.ANS.damaged\"\n",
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
// caller on standard input and output UTF-8: worth a note, as a sysop's
// console wants it.
TEST(CheckCommand, Utf8LocaleWithALocalCallerIsNoted) {
  if (!localeExists("C.UTF-8")) GTEST_SKIP() << "no C.UTF-8 locale here";
  const ScopedTempDir board;
  exampleBoard(board);
  const ProgramResult result = check(board, {{"LC_ALL", "C.UTF-8"}});
  EXPECT_NE(std::string::npos, result.output.find("NOTE: the local screen gets the list in UTF-8"))
      << result.output;
  EXPECT_NE(std::string::npos, result.output.find(kSucceedsCleanly)) << result.output;
  EXPECT_EQ(0, result.exitStatus);
}

TEST(CheckCommand, LocaleThatIsNotInstalledIsWarned) {
  const ScopedTempDir board;
  exampleBoard(board);
  const ProgramResult result = check(board, {{"LC_ALL", "xx_NOWHERE.UTF-8"}});
  EXPECT_NE(std::string::npos, result.output.find("  locale \"xx_NOWHERE.UTF-8\": not installed "
                                                  "here\n"))
      << result.output;
  EXPECT_EQ(0, result.exitStatus);
}

// A saved drop file in place of the board's, and the line a socket board
// hands over, which the check names without looking at it.
TEST(CheckCommand, SavedDropFileAndHandedLine) {
  const ScopedTempDir board;
  board.write("callroll.cfg", configFile());
  board.write("saved.sys", dropFile({{20, "RIP"}}));
  board.write("DOOR32.SYS", "2\r\n9\r\n");
  const EnvironmentSettings locale = {{"LC_ALL", "C"}};
  ProgramResult result = runProgram(board.path(), {"--check", "--drop=saved.sys"}, locale);
  EXPECT_NE(std::string::npos, result.output.find("graphics mode \"RIP\"")) << result.output;
  EXPECT_EQ(0, result.exitStatus);
  EXPECT_EQ(1, runProgram(board.path(), {"--check", "--drop=none.sys"}, locale).exitStatus);
  result = runProgram(board.path(), {"--check", "--door32=DOOR32.SYS"}, locale);
  EXPECT_NE(std::string::npos,
            result.output.find("  the caller's line is the board's socket on descriptor 9\n"))
      << result.output;
  EXPECT_EQ(0, result.exitStatus);
  result = runProgram(board.path(), {"--check", "--socket=4"}, locale);
  EXPECT_NE(std::string::npos,
            result.output.find("  the caller's line is the board's socket on descriptor 4\n"))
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

// The directory and every entry below it: its kind and permission bits,
// its modification and change times (a file made and removed again changes
// the directory's), and its bytes or link target. Access times are left
// out: reading a file may set them.
std::map<std::string, std::string> snapshot(const ScopedTempDir& board) {
  std::map<std::string, std::string> entries;
  auto look = [&](const fs::path& path) {
    struct stat status {};
    lstat(path.c_str(), &status);
    std::ostringstream held;
    held << std::oct << status.st_mode << std::dec << ' ' << status.st_mtim.tv_sec << '.'
         << status.st_mtim.tv_nsec << ' ' << status.st_ctim.tv_sec << '.' << status.st_ctim.tv_nsec
         << ' ';
    if (fs::is_symlink(fs::symlink_status(path))) {
      held << fs::read_symlink(path).string();
    } else if (fs::is_regular_file(fs::symlink_status(path))) {
      std::ifstream file(path, std::ios::binary);
      held << file.rdbuf();
    }
    entries[fs::relative(path, board.path()).string()] = held.str();
  };
  look(board.path());
  for (const auto& entry : fs::recursive_directory_iterator(board.path())) look(entry.path());
  return entries;
}

// Sets the modification time of path (not a link's target) a day back, so
// that any write after it shows even where times are coarse.
void backdate(const fs::path& path) {
  timespec times[2] = {{0, UTIME_OMIT}, {::time(nullptr) - 86400, 0}};
  ASSERT_EQ(0, ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW)) << path;
}

// A fresh board that no run has touched, so no lock file: every file of it,
// its links, and the directory itself keep their bytes, modes and times.
TEST(CheckCommand, LeavesAFreshBoardAsItWas) {
  const ScopedTempDir board;
  exampleBoard(board);
  board.write("CALLERS.ANS", "\r\n");
  board.write("CALLERS.ASC", "\r\n");
  board.write("CALLROLL.Err", "");
  fs::create_symlink("/dev/null", board.file("COM1"));
  fs::create_directory(board.file("bulletins"));
  for (const auto& entry : fs::recursive_directory_iterator(board.path())) backdate(entry.path());
  backdate(board.path());
  const auto before = snapshot(board);
  ASSERT_FALSE(board.exists("CALLERS.ANS.lock"));
  const ProgramResult result = check(board);
  EXPECT_NE(std::string::npos, result.output.find("Verdict: ")) << result.output;
  EXPECT_EQ(before, snapshot(board));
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
