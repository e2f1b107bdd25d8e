// Every way a bulletin or the error log can fail to be written on Linux,
// made real for the built program: a missing directory, a read-only file (as
// root too), a directory in a file's place, a full disk, too few free
// descriptors, a log that cannot be opened. Each run shows its exact screen,
// logs its exact line, keeps the old bulletins whole and exits with 0.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <set>

#include "support/bulletin_check.h"
#include "support/bytes.h"
#include "support/child_process.h"
#include "support/node_setup.h"
#include "support/program_run.h"

namespace callroll {
namespace {

using namespace testkit;

constexpr std::string_view kClear = "\x1b[H\x1b[2J";
const LineChanges kQuiet = {{13, "N"}};
const LineChanges kNewCaller = {{10, "DORA EVANS"}};

std::string clears(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += kClear;
  return text;
}

// The log line of a failure while a bulletin is written, CR LF included.
std::string writeFailureLine(int number) {
  return "Error  " + std::to_string(number) +
         "at line # 500  ->(Possibly in use on other Node ?)\r\n";
}

// The error-log line of a colour bulletin that is there but cannot be read.
std::string readFailureLine(int number) {
  return "Error  " + std::to_string(number) + "at line # 400  ->\r\n";
}

// The report of a failure that no trap takes.
std::string failureReport(std::string_view message, int step) {
  return "\r\n" + std::string(message) + " in step " + std::to_string(step) + "\r\n";
}

// Names beside the bulletins that no run should leave: temporary files.
std::set<std::string> strayFiles(const ScopedTempDir& board) {
  const std::set<std::string> expected = {
      "callroll.cfg",     "DOOR.SYS",     "CALLERS.ANS", "CALLERS.ASC",
      "CALLERS.ANS.lock", "CALLROLL.Err", "missing",     "full"};
  std::set<std::string> stray;
  for (const auto& entry : std::filesystem::directory_iterator(board.path())) {
    const std::string name = entry.path().filename().string();
    if (!expected.contains(name)) stray.insert(name);
  }
  return stray;
}

// A device that answers every write with ENOSPC, as /dev/full does, made
// inside the board: the run writes devices in place, and a fault that
// renamed a file over it would hit this node and never the system's.
bool makeFullDevice(const ScopedTempDir& board) {
  if (mknod(board.file("full").c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0) return false;
  const int fd = open(board.file("full").c_str(), O_WRONLY);
  if (fd < 0) return false;
  const bool full = write(fd, "x", 1) < 0 && errno == ENOSPC;
  close(fd);
  return full;
}

// A board where BOB CARTER called before; DORA EVANS calls now.
class FileFault : public ::testing::Test {
 protected:
  void SetUp() override {
    writeNode(board_.path(), kQuiet, {{10, "BOB CARTER"}});
    ASSERT_EQ(0, runProgram(board_.path()).exitStatus);
    writeNode(board_.path(), kQuiet, kNewCaller);
    colourBefore_ = board_.read("CALLERS.ANS");
    plainBefore_ = board_.read("CALLERS.ASC");
  }

  std::string run(const LineChanges& config = {}) {
    LineChanges changes = kQuiet;
    changes.insert(config.begin(), config.end());
    writeNode(board_.path(), changes, kNewCaller);
    CapturedOutput screen;
    ChildProcess child(ChildSetup(board_.path()).output(screen.fd()));
    EXPECT_EQ(0, child.waitForExit());
    EXPECT_TRUE(strayFiles(board_).empty()) << *strayFiles(board_).begin();
    return screen.text();
  }

  void expectColourWithTheNewCaller() const {
    const std::string colour = board_.read("CALLERS.ANS");
    ASSERT_TRUE(wellFormedBulletin(colour, BulletinVariant::Colour));
    const std::vector<std::string> names = {"DORA EVANS", "BOB CARTER"};
    EXPECT_EQ(names, listedNames(colour, BulletinVariant::Colour));
  }
  void expectColourAsBefore() const {
    EXPECT_TRUE(bytesEqual(colourBefore_, board_.read("CALLERS.ANS")));
  }
  void expectPlainAsBefore() const {
    EXPECT_TRUE(bytesEqual(plainBefore_, board_.read("CALLERS.ASC")));
  }

  ScopedTempDir board_;
  std::string colourBefore_;
  std::string plainBefore_;
};

// Each way the writing of a bulletin fails on Linux. The run logs the
// failure's number with the in-use hint and ends at once: a colour bulletin
// that cannot be written leaves both as they were, a plain one the colour
// bulletin with the new caller.
struct WriteFault {
  const char* name;
  // Makes the fault on the board; false when it cannot be made here.
  std::function<bool(const ScopedTempDir&)> make;
  LineChanges config;
  int number;
  bool inThePlainPass;
  // The plain bulletin is still a file the run can have kept as it was.
  bool plainStaysAFile;
  // What more the run must have left of the bulletin that failed.
  std::function<void(const ScopedTempDir&)> expectAfter = [](const ScopedTempDir&) {};
};

void PrintTo(const WriteFault& fault, std::ostream* out) { *out << fault.name; }

// A bulletin file, replaced by what replacement makes of its path.
bool replaceWith(const ScopedTempDir& board, const std::string& name,
                 const std::function<bool(const std::string&)>& replacement) {
  std::filesystem::remove(board.file(name));
  return replacement(board.file(name));
}

const WriteFault kWriteFaults[] = {
    {"PlainBulletinInAMissingDirectory",
     [](const ScopedTempDir&) { return true; },
     {{3, "missing/CALLERS.ASC"}},
     76,
     true,
     true},
    // Root may write any file; a bulletin without a write bit is read-only all the same.
    {"ReadOnlyPlainBulletinKeepsItsMode",
     [](const ScopedTempDir& board) { return chmod(board.file("CALLERS.ASC").c_str(), 0444) == 0; },
     {},
     75,
     true,
     true,
     [](const ScopedTempDir& board) {
       struct stat status {};
       ASSERT_EQ(0, stat(board.file("CALLERS.ASC").c_str(), &status));
       EXPECT_EQ(0444u, status.st_mode & 07777);
     }},
    {"ReadOnlyColourBulletin",
     [](const ScopedTempDir& board) { return chmod(board.file("CALLERS.ANS").c_str(), 0444) == 0; },
     {},
     75,
     false,
     true},
    {"DirectoryInThePlainBulletinsPlace",
     [](const ScopedTempDir& board) {
       return replaceWith(board, "CALLERS.ASC", [](const std::string& path) {
         return std::filesystem::create_directory(path);
       });
     },
     {},
     75,
     true,
     false,
     [](const ScopedTempDir& board) {
       EXPECT_TRUE(std::filesystem::is_empty(board.file("CALLERS.ASC")));
     }},
    // As root the full device is made inside the board: the run writes
    // devices in place, and a fault that renamed a file over it would hit
    // this node and never the system's. Without root nothing can be renamed
    // into /dev, so a link to /dev/full cannot harm it.
    {"FullDisk",
     [](const ScopedTempDir& board) {
       const bool root = geteuid() == 0;
       if (root && !makeFullDevice(board)) return false;
       return replaceWith(board, "CALLERS.ASC", [&](const std::string& path) {
         return symlink(root ? "full" : "/dev/full", path.c_str()) == 0;
       });
     },
     {},
     61,
     true,
     false,
     [](const ScopedTempDir& board) {
       if (geteuid() != 0) return;
       EXPECT_TRUE(
           std::filesystem::is_character_file(std::filesystem::symlink_status(board.file("full"))));
     }},
};

class BulletinWriteFault : public FileFault, public ::testing::WithParamInterface<WriteFault> {};

TEST_P(BulletinWriteFault, IsLoggedWithTheInUseHintAndKeepsTheBulletinAsItWas) {
  const WriteFault& fault = GetParam();
  if (!fault.make(board_)) GTEST_SKIP() << "the fault cannot be made here";

  const std::string screen = run(fault.config);

  EXPECT_TRUE(
      bytesEqual(clears(fault.inThePlainPass ? 3 : 2) + writeFailureLine(fault.number), screen));
  EXPECT_TRUE(bytesEqual(writeFailureLine(fault.number), board_.read("CALLROLL.Err")));
  if (fault.inThePlainPass) {
    expectColourWithTheNewCaller();
  } else {
    expectColourAsBefore();
  }
  if (fault.plainStaysAFile) expectPlainAsBefore();
  fault.expectAfter(board_);
}

INSTANTIATE_TEST_SUITE_P(EachWay, BulletinWriteFault, ::testing::ValuesIn(kWriteFaults),
                         [](const ::testing::TestParamInfo<WriteFault>& info) {
                           return std::string(info.param.name);
                         });

// The history cannot be read, so the list is reset, which cannot be written
// either: a failure that no trap takes.
TEST_F(FileFault, AColourBulletinInAMissingDirectoryIsReportedFromTheReset) {
  const std::string screen = run({{4, "missing/CALLERS.ANS"}});
  EXPECT_TRUE(bytesEqual(clears(1) + failureReport("Path not found", 300), screen));
  EXPECT_FALSE(board_.exists("CALLROLL.Err"));
  expectColourAsBefore();
  expectPlainAsBefore();
}

TEST_F(FileFault, AColourBulletinThatCannotBeReadIsLoggedAndNothingReplaced) {
  std::filesystem::remove(board_.file("CALLERS.ANS"));
  std::filesystem::create_directory(board_.file("CALLERS.ANS"));
  const std::string screen = run();
  EXPECT_TRUE(bytesEqual(clears(1) + readFailureLine(75), screen));
  EXPECT_TRUE(bytesEqual(readFailureLine(75), board_.read("CALLROLL.Err")));
  EXPECT_TRUE(std::filesystem::is_empty(board_.file("CALLERS.ANS")));
  expectPlainAsBefore();
}

TEST_F(FileFault, AnErrorLogThatCannotBeOpenedGivesTheFailureReportAlone) {
  ASSERT_EQ(0, chmod(board_.file("CALLERS.ASC").c_str(), 0444));
  std::filesystem::create_directory(board_.file("CALLROLL.Err"));
  const std::string screen = run();
  // No log line on the screen: the report of step 900 alone.
  EXPECT_TRUE(bytesEqual(clears(3) + failureReport("Path/File access error", 900), screen));
  EXPECT_TRUE(std::filesystem::is_empty(board_.file("CALLROLL.Err")));
  expectColourWithTheNewCaller();
  expectPlainAsBefore();
}

// With fewer and fewer free descriptors the run fails somewhere else each
// time: how many the program and its libraries hold depends on the machine
// (a console speaker device, for one). Whatever the limit (from one free:
// the dynamic loader of a test build needs that one), the run ends with the screen of the step it
// could not finish (the configuration or drop-file screen with failure 67 after it, or failure 67
// logged or reported there), and some limit gives failure 67.
TEST_F(FileFault, TooFewFreeDescriptorsEndTheRunWithTheScreenOfTheStepTheyStop) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers' runtime needs free descriptors of its own at the failure";
#endif
  const std::string rule41 = std::string(41, '-') + "\r\n";
  const std::string rule48 = std::string(48, '-') + "\r\n";
  const std::string configScreen = std::string(kClear) + rule41 +
                                   "Something is WRONG with  CALLROLL.CFG.   \r\n" +
                                   "It is either missing from the Directory  \r\n" +
                                   "Or it is not configured correctly .......\r\n" + rule41;
  const std::string dropFileScreen =
      std::string(kClear) + rule48 + " CALLROLL reports it Cannot find DOOR.SYS\r\n" + rule48;
  const std::string tooMany = "Too many files";
  // A good configuration or drop file that could not be opened has the
  // cause after its screen, so the sysop is not sent to mend the file.
  const std::set<std::string> descriptorScreens = {
      configScreen + failureReport(tooMany, 100), dropFileScreen + failureReport(tooMany, 200),
      clears(1) + failureReport(tooMany, 300),    clears(1) + readFailureLine(67),
      clears(1) + failureReport(tooMany, 900),    clears(2) + writeFailureLine(67),
      clears(3) + writeFailureLine(67),           clears(2) + failureReport(tooMany, 900),
      clears(3) + failureReport(tooMany, 900),
  };
  const std::string completeRun = clears(4);

  bool sawTooManyFiles = false;
  for (rlim_t limit = 4; limit <= 12; ++limit) {
    SCOPED_TRACE("RLIMIT_NOFILE " + std::to_string(limit));
    std::filesystem::remove(board_.file("CALLROLL.Err"));
    colourBefore_ = board_.read("CALLERS.ANS");
    plainBefore_ = board_.read("CALLERS.ASC");
    CapturedOutput screen;
    ChildProcess child(ChildSetup(board_.path()).output(screen.fd()).openFileLimit(limit));
    ASSERT_EQ(0, child.waitForExit());
    const std::string shown = screen.text();
    EXPECT_TRUE(shown == completeRun || descriptorScreens.contains(shown)) << shown;
    sawTooManyFiles = sawTooManyFiles || shown.find(tooMany) != std::string::npos ||
                      shown.find("Error  67") != std::string::npos;
    if (board_.exists("CALLROLL.Err")) {
      const std::string log = board_.read("CALLROLL.Err");
      EXPECT_TRUE(log == writeFailureLine(67) || log == readFailureLine(67)) << log;
    }
    // Each bulletin is the old one or a whole new one.
    for (const auto& [name, before, variant] :
         {std::tuple{"CALLERS.ANS", colourBefore_, BulletinVariant::Colour},
          std::tuple{"CALLERS.ASC", plainBefore_, BulletinVariant::Plain}}) {
      const std::string now = board_.read(name);
      if (now != before) {
        EXPECT_TRUE(wellFormedBulletin(now, variant)) << name;
        const auto names = listedNames(now, variant);
        EXPECT_TRUE(!names.empty() && names.front() == "DORA EVANS") << name;
      }
    }
    EXPECT_TRUE(strayFiles(board_).empty());
  }
  EXPECT_TRUE(sawTooManyFiles);
}

}  // namespace
}  // namespace callroll
