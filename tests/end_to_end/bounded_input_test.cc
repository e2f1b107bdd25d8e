// Inputs without end or of a size no board writes: a device in the place of
// the configuration or of the drop file, a colour bulletin of 2 GiB. Each
// run of the built program ends well within its limit, stays small, and
// leaves the same screen, bulletins and log as a short file of the same
// bytes would.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "support/bulletin_check.h"
#include "support/child_process.h"
#include "support/node_setup.h"
#include "support/program_run.h"

namespace callroll {
namespace {

using namespace testkit;

constexpr long kResidentLimitKib = 64 * 1024;
constexpr off_t kHugeSize = off_t{2} << 30;  // 2 GiB, all of it holes
const LineChanges kQuiet = {{13, "N"}};

// What a run leaves that a sysop or a caller can see.
struct Outcome {
  std::string screen;
  std::vector<std::string> colourNames;
  std::vector<std::string> plainNames;
  std::string log;
  bool operator==(const Outcome&) const = default;
};

void PrintTo(const Outcome& outcome, std::ostream* out) {
  *out << outcome.screen.size() << " screen bytes, " << outcome.colourNames.size()
       << " colour names, " << outcome.plainNames.size() << " plain names, log \"" << outcome.log
       << "\"";
}

void makeHuge(const ScopedTempDir& board, const std::string& name) {
  ASSERT_EQ(0, ::truncate(board.file(name).c_str(), kHugeSize)) << name;
}

void linkToZeros(const ScopedTempDir& board, const std::string& name) {
  std::filesystem::remove(board.file(name));
  ASSERT_EQ(0, ::symlink("/dev/zero", board.file(name).c_str())) << name;
}

const std::string kNuls(4096, '\0');

struct Case {
  const char* name;
  // Makes the board's input huge or endless.
  std::function<void(const ScopedTempDir&)> makeEndless;
  // Puts a short file with the same bytes in its place.
  std::function<void(const ScopedTempDir&)> makeShort;
};

void PrintTo(const Case& row, std::ostream* out) { *out << row.name; }

const Case kCases[] = {
    {"ConfigurationIsDevZero", [](auto& board) { linkToZeros(board, "callroll.cfg"); },
     [](auto& board) { board.write("callroll.cfg", kNuls); }},
    {"DropFileIsDevZero", [](auto& board) { linkToZeros(board, "DOOR.SYS"); },
     [](auto& board) { board.write("DOOR.SYS", kNuls); }},
    {"ColourBulletinOf2GiBOfHoles",
     [](auto& board) {
       board.write("CALLERS.ANS", "");
       makeHuge(board, "CALLERS.ANS");
     },
     [](auto& board) { board.write("CALLERS.ANS", kNuls); }},
    {"ListFollowedBy2GiBOfHoles", [](auto& board) { makeHuge(board, "CALLERS.ANS"); },
     [](auto&) {}},
};

class BoundedInput : public ::testing::TestWithParam<Case> {
 protected:
  // A board where BOB CARTER called before; DORA EVANS calls now.
  static void setUpBoard(const ScopedTempDir& board) {
    writeNode(board.path(), kQuiet, {{10, "BOB CARTER"}});
    ASSERT_EQ(0, runProgram(board.path()).exitStatus);
    writeNode(board.path(), kQuiet, {{10, "DORA EVANS"}});
  }

  static Outcome outcomeOf(const ScopedTempDir& board, const std::string& screen) {
    const auto text = [&](const char* name) { return board.exists(name) ? board.read(name) : ""; };
    return Outcome{screen, listedNames(text("CALLERS.ANS"), BulletinVariant::Colour),
                   listedNames(text("CALLERS.ASC"), BulletinVariant::Plain), text("CALLROLL.Err")};
  }
};

TEST_P(BoundedInput, TheRunEndsSmallWithWhatTheSameShortFileGives) {
  ScopedTempDir endless;
  setUpBoard(endless);
  GetParam().makeEndless(endless);
  CapturedOutput endlessScreen;
  ChildSetup setup(endless.path());
  setup.output(endlessScreen.fd());
#if !defined(__SANITIZE_ADDRESS__)
  // A run that grows without end fails here instead of taking the machine's
  // memory (AddressSanitizer reserves far more address space than this).
  setup.addressSpaceLimit(rlim_t{1} << 30);
#endif
  ChildProcess child(setup);
  ASSERT_EQ(0, child.waitForExit(std::chrono::seconds(10)));
#if !defined(__SANITIZE_ADDRESS__)
  EXPECT_LT(child.peakResidentKib(), kResidentLimitKib);
#endif

  ScopedTempDir reference;
  setUpBoard(reference);
  GetParam().makeShort(reference);
  const ProgramResult shortRun = runProgram(reference.path());
  ASSERT_EQ(0, shortRun.exitStatus);

  EXPECT_EQ(outcomeOf(reference, shortRun.output), outcomeOf(endless, endlessScreen.text()));
}

INSTANTIATE_TEST_SUITE_P(Inputs, BoundedInput, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace callroll
