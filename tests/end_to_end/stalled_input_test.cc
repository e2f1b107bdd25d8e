// Inputs that never end and never fill up: the configuration, the drop file
// or the colour bulletin a FIFO whose writer is silent or gives one byte a
// second, or a link to a terminal nobody types on. Each run of the built
// program ends within a few seconds (its reads give up after two), with the
// screen or the error-log line that a sysop can act on: the configuration
// screen or the drop-file screen, each with the read's failure after it, or
// "57" with both bulletins left as they were
// (a colour bulletin cut short must never pass for a short list).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <thread>

#include "support/board_files.h"
#include "support/bytes.h"
#include "support/child_process.h"
#include "support/node_setup.h"
#include "support/program_run.h"
#include "support/pty.h"
#include "support/temp_dir.h"

namespace callroll {
namespace {

using namespace testkit;

// Far past the two seconds a read may take, short of the list lock's 30:
// a run that ends in time did not wait out a read, nor a lock held over one.
constexpr auto kEndsWithin = std::chrono::seconds(15);
const LineChanges kQuiet = {{13, "N"}};

enum class Stall { SilentFifo, SlowFifo, Terminal };

// What stands in the place of one input while a run reads it.
class StalledInput {
 public:
  StalledInput(const ScopedTempDir& board, const std::string& name, Stall stall,
               std::string content)
      : path_(board.file(name)) {
    std::filesystem::remove(path_);
    if (stall == Stall::Terminal) {
      terminal_ = std::make_unique<PseudoTerminal>();
      EXPECT_EQ(0, ::symlink(terminal_->slavePath().c_str(), path_.c_str()));
      return;
    }
    EXPECT_EQ(0, ::mkfifo(path_.c_str(), 0644));
    // Open for reading too, so that the FIFO always has a writer and a write
    // never meets a closed end.
    writer_ = ::open(path_.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    EXPECT_GE(writer_, 0);
    if (stall == Stall::SlowFifo) {
      dribbler_ = std::thread([this, content = std::move(content)] {
        for (std::size_t at = 0; !stop_ && at < content.size(); ++at) {
          if (::write(writer_, &content[at], 1) != 1) return;
          for (int tick = 0; tick < 10 && !stop_; ++tick) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
          }
        }
      });
    }
  }
  ~StalledInput() {
    stop_ = true;
    if (dribbler_.joinable()) dribbler_.join();
    if (writer_ >= 0) ::close(writer_);
  }
  StalledInput(const StalledInput&) = delete;
  StalledInput& operator=(const StalledInput&) = delete;

  // Still what the test put there, not replaced by a file.
  bool inPlace() const {
    struct stat status {};
    if (::lstat(path_.c_str(), &status) != 0) return false;
    return terminal_ ? S_ISLNK(status.st_mode) : S_ISFIFO(status.st_mode);
  }

 private:
  std::string path_;
  std::unique_ptr<PseudoTerminal> terminal_;
  int writer_ = -1;
  std::atomic<bool> stop_{false};
  std::thread dribbler_;
};

struct Case {
  const char* name;
  const char* input;
  Stall stall;
};

void PrintTo(const Case& row, std::ostream* out) { *out << row.name; }

class StalledInputRun : public ::testing::TestWithParam<Case> {
 protected:
  // A board where BOB CARTER called before; DORA EVANS calls now.
  void SetUp() override {
    writeNode(board_.path(), kQuiet, {{10, "BOB CARTER"}});
    ASSERT_EQ(0, runProgram(board_.path()).exitStatus);
    writeNode(board_.path(), kQuiet, {{10, "DORA EVANS"}});
  }

  // The screen of a run on the same board with the input missing.
  std::string screenWithoutTheInput() {
    ScopedTempDir reference;
    writeNode(reference.path(), kQuiet, {{10, "DORA EVANS"}});
    std::filesystem::remove(reference.file(GetParam().input));
    const ProgramResult run = runProgram(reference.path());
    EXPECT_EQ(0, run.exitStatus);
    return run.output;
  }

  ScopedTempDir board_;
};

TEST_P(StalledInputRun, EndsWithinSecondsWithWhatTheSysopCanActOn) {
  const Case& row = GetParam();
  const std::string input = row.input;
  const std::string content = board_.read(input);
  const std::string colourBefore = board_.read("CALLERS.ANS");
  const std::string plainBefore = board_.read("CALLERS.ASC");
  const StalledInput stalled(board_, input, row.stall, content);

  CapturedOutput screen;
  ChildProcess run(ChildSetup(board_.path()).output(screen.fd()));
  ASSERT_EQ(0, run.waitForExit(kEndsWithin)) << "the run did not end";
  EXPECT_TRUE(stalled.inPlace());

  if (input == "CALLERS.ANS") {
    // Logged, on the screen too; neither bulletin is written over.
    const std::string logLine = "Error  57at line # 400  ->\r\n";
    EXPECT_TRUE(bytesEqual(logLine, board_.read("CALLROLL.Err")));
    EXPECT_NE(screen.text().find(logLine), std::string::npos) << screen.text();
    EXPECT_TRUE(bytesEqual(plainBefore, board_.read("CALLERS.ASC")));
    return;
  }
  // The screen of the missing file, and the cause that sends the sysop to
  // the file's kind rather than to its content.
  const std::string step = input == "callroll.cfg" ? "100" : "200";
  EXPECT_TRUE(bytesEqual(screenWithoutTheInput() + "\r\nDevice I/O error in step " + step + "\r\n",
                         screen.text()));
  EXPECT_TRUE(bytesEqual(colourBefore, board_.read("CALLERS.ANS")));
  EXPECT_TRUE(bytesEqual(plainBefore, board_.read("CALLERS.ASC")));
  EXPECT_FALSE(board_.exists("CALLROLL.Err"));
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, StalledInputRun,
    ::testing::Values(Case{"ConfigurationSilentFifo", "callroll.cfg", Stall::SilentFifo},
                      Case{"ConfigurationSlowFifo", "callroll.cfg", Stall::SlowFifo},
                      Case{"ConfigurationTerminal", "callroll.cfg", Stall::Terminal},
                      Case{"DropFileSilentFifo", "DOOR.SYS", Stall::SilentFifo},
                      Case{"DropFileSlowFifo", "DOOR.SYS", Stall::SlowFifo},
                      Case{"DropFileTerminal", "DOOR.SYS", Stall::Terminal},
                      Case{"ColourBulletinSilentFifo", "CALLERS.ANS", Stall::SilentFifo},
                      Case{"ColourBulletinSlowFifo", "CALLERS.ANS", Stall::SlowFifo},
                      Case{"ColourBulletinTerminal", "CALLERS.ANS", Stall::Terminal}),
    [](const auto& info) { return std::string(info.param.name); });

// The colour bulletin is read under the list lock: nodes that call at once
// take turns over a read that times out, each waiting one read's time for
// the lock, never the lock's whole limit.
TEST(StalledColourBulletin, NodesCallingAtOnceEachEndWithinSeconds) {
  ScopedTempDir board;
  writeNode(board.path(), kQuiet, {{10, "DORA EVANS"}});
  const StalledInput stalled(board, "CALLERS.ANS", Stall::SilentFifo, "");
  const auto deadline = std::chrono::steady_clock::now() + kEndsWithin;
  ChildProcess nodes[] = {ChildProcess(ChildSetup(board.path())),
                          ChildProcess(ChildSetup(board.path())),
                          ChildProcess(ChildSetup(board.path()))};
  for (ChildProcess& node : nodes) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    EXPECT_EQ(0, node.waitForExit(std::max(left, std::chrono::milliseconds(1))));
  }
  EXPECT_TRUE(stalled.inPlace());
  const std::string logLine = "Error  57at line # 400  ->\r\n";
  EXPECT_TRUE(bytesEqual(logLine + logLine + logLine, board.read("CALLROLL.Err")));
}

}  // namespace
}  // namespace callroll
