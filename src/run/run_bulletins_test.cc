// The bytes of both bulletins after a run, on boards as they are found: no
// list yet, a list that was started over, short and full lists, a list in
// the older layout and a damaged one. The expected files are built from the
// format, never taken from the program.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "fakes/fake_platform.h"
#include "run/run_caller_list.h"
#include "support/board_files.h"
#include "support/bulletin_bytes.h"
#include "support/bytes.h"
#include "support/worked_example.h"

namespace callroll {
namespace {

using namespace testkit;

// Kept caller n (0 the newest) of a board's list, in the colour it was given.
ListLine keptLine(int n) {
  return {entryPrefix(n % 2, 31 + n % 7),
          entryBody("KEPT CALLER " + std::to_string(n), "DAYTON, OH", " Jan. 4", " 8:47p", " 9600",
                    "  2 ")};
}

std::vector<ListLine> keptLines(int count) {
  std::vector<ListLine> lines;
  for (int n = 0; n < count; ++n) lines.push_back(keptLine(n));
  return lines;
}

// ALICE BAKER of the sample drop file at the fake clock's time, in colour.
ListLine newLine(int intensity, int foreground) {
  return {entryPrefix(intensity, foreground), aliceBody()};
}

std::string oldLayoutFile() {
  std::vector<ListLine> lines = keptLines(3);
  for (int n = 0; n < 3; ++n) {
    lines[n].body = oldLayoutBody("KEPT CALLER " + std::to_string(n), "DAYTON, OH", " Jan. 4",
                                  " 8:47p", " 9600", "  2 ");
  }
  return sampleBoardBulletin(BulletinVariant::Colour, lines);
}

// Two kept callers, then a line without the byte 186.
std::string damagedFile() {
  std::string file = sampleBoardBulletin(BulletinVariant::Colour, keptLines(2));
  const std::string bottom = byte(200) + repeat(205, 75);
  return file.insert(file.find(bottom), "NOT AN ENTRY\r\n");
}

// Six kept callers whose lines the list would not have been written with:
// one ends in a lone LF, an empty line follows another, one has its frame
// in another colour and one is in the older layout. Each goes back as the
// format writes it.
std::string irregularFile() {
  std::vector<ListLine> lines = keptLines(6);
  lines[4].body =
      oldLayoutBody("KEPT CALLER 4", "DAYTON, OH", " Jan. 4", " 8:47p", " 9600", "  2 ");
  std::string file = sampleBoardBulletin(BulletinVariant::Colour, lines);
  const std::string entryEnd = " " + sgr(0, 36) + byte(186);
  const auto entryEndOf = [&](int n) { return file.find(entryEnd, file.find(lines[n].body)); };
  file.replace(entryEndOf(3) + 5, 2, "35");
  file.insert(entryEndOf(2) + entryEnd.size() + 2, "\r\n");
  file.replace(entryEndOf(1) + entryEnd.size(), 2, "\n");
  return file;
}

struct Board {
  const char* name;
  std::optional<std::string> colourBulletin;  // none: no file yet
  int callerCount;
  ListLine newEntry;
  std::vector<ListLine> keptAfterwards;
};

void PrintTo(const Board& board, std::ostream* out) { *out << board.name; }

std::vector<Board> boards() {
  const std::vector<ListLine> none;
  std::vector<ListLine> fullList = keptLines(9998);
  return {
      {"NoListYet", std::nullopt, 10, newLine(1, 35), none},
      {"ListStartedOver", "\r\n", 10, newLine(1, 35), none},
      {"OneKept", sampleBoardBulletin(BulletinVariant::Colour, keptLines(1)), 10, newLine(0, 32),
       keptLines(1)},
      {"TwentyFourKept", sampleBoardBulletin(BulletinVariant::Colour, keptLines(24)), 25,
       newLine(0, 32), keptLines(24)},
      {"FullListOf9999", sampleBoardBulletin(BulletinVariant::Colour, keptLines(9999)), 9999,
       newLine(0, 32), fullList},
      {"OldLayout", oldLayoutFile(), 10, newLine(0, 32), keptLines(3)},
      {"IrregularLines", irregularFile(), 10, newLine(0, 32), keptLines(6)},
      // The entries read before the damage stay; the colours start over.
      {"Damaged", damagedFile(), 10, newLine(1, 35), keptLines(2)},
  };
}

class RunBulletins : public ::testing::TestWithParam<Board> {};

TEST_P(RunBulletins, BothBulletinsHoldTheFormatsBytes) {
  const Board& board = GetParam();
  FakePlatform fake;
  fake.files.files["callroll.cfg"] =
      configFile({{6, std::to_string(board.callerCount)}, {13, "N"}});
  fake.files.files["DOOR.SYS"] = dropFile();
  if (board.colourBulletin) fake.files.files["CALLERS.ANS"] = *board.colourBulletin;
  runCallerList(fake.platform);

  std::vector<ListLine> lines = {board.newEntry};
  lines.insert(lines.end(), board.keptAfterwards.begin(), board.keptAfterwards.end());
  EXPECT_TRUE(bytesEqual(sampleBoardBulletin(BulletinVariant::Colour, lines),
                         fake.files.files["CALLERS.ANS"]));
  EXPECT_TRUE(bytesEqual(sampleBoardBulletin(BulletinVariant::Plain, lines),
                         fake.files.files["CALLERS.ASC"]));
  EXPECT_EQ(0u, fake.files.files.count("CALLROLL.Err"));
}

INSTANTIATE_TEST_SUITE_P(Boards, RunBulletins, ::testing::ValuesIn(boards()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace callroll
