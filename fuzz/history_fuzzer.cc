// The history reader and the composer over any colour bulletin: one left by
// another node, an older version, a crash or an editor. A run reads the list
// back (a RunFailure there resets the bulletins and the run goes on with the
// entries taken so far), writes it again under a new caller, and the next run
// must read that file back to the same list.
//
// Input: the first byte gives callerCount (1 to 32, small so that the cut at
// callerCount is reached often); the rest is the colour bulletin. Its entry
// lines must read alike one at a time and with the lines as the colour
// variant writes them passed over a run at a time.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bulletin/bulletin_composer.h"
#include "bulletin/history_reader.h"
#include "core/kept_list_lines.h"
#include "core/run_failure.h"
#include "core/text_lines.h"
#include "fuzz_check.h"

namespace callroll {
namespace {

using fuzz::check;

constexpr int kLargestCallerCount = 32;

RunConfig configFor(int callerCount) {
  RunConfig config;
  config.boardName = "Fuzz Board";
  config.callerCount = callerCount;
  config.headCodeN = "{NS";
  config.blankLines = 2;
  config.titleColourSequence = "\x1b[1;37;40m";
  return config;
}

// What the reader takes from a line is bounded by the format, whatever the line held.
void checkShape(const BulletinHistory& history, int callerCount) {
  check(history.entries.size() < static_cast<std::size_t>(std::max(callerCount, 1)),
        "at most callerCount - 1 entries are kept");
  for (const KeptEntry& entry : history.entries) {
    check(!entry.prefix().empty() && entry.prefix()[0] == '\xba',
          "a prefix starts at the byte 186");
    check(entry.prefix().size() <= 9 && entry.body().size() <= 73,
          "prefix and body keep their widths");
    check(entry.body().empty() || entry.prefix().size() == 9, "a body follows a whole prefix");
  }
}

// An entry that a written line carries unchanged to the next reading. A
// shorter line takes its entry end into the next reading, and a body that
// still has the older layout's two blanks at 47 and 48 is converted again:
// both are what the format says the reader does.
bool carriedWhole(const KeptEntry& entry) {
  return entry.prefix().size() == 9 && entry.body().size() == 73 &&
         !(entry.body()[46] == ' ' && entry.body()[47] == ' ');
}

// The entry lines and their numbers as reading one line at a time gives
// them, or with written lines passed over a run at a time, as the door reads
// its list: the two must be the same.
using NumberedLines = std::vector<std::pair<std::string, std::size_t>>;

NumberedLines entryLinesOneByOne(std::string_view file) {
  NumberedLines read;
  TextLines lines(file);
  KeptListLines list(lines);
  list.passHead();
  std::string_view line;
  while (list.nextEntryLine(line)) read.emplace_back(line, list.lineNumber());
  return read;
}

NumberedLines entryLinesWithWrittenRuns(std::string_view file, std::size_t most) {
  NumberedLines read;
  TextLines lines(file);
  KeptListLines list(lines);
  list.passHead();
  std::string_view line;
  for (;;) {
    const KeptListLines::WrittenLines written = list.passWrittenEntryLines(most);
    for (std::size_t taken = 0; taken < written.count; ++taken) {
      read.emplace_back(std::string_view(written.first + taken * kWrittenEntryLineSize,
                                         kWrittenEntryLineSize - 2),
                        list.lineNumber() - written.count + taken + 1);
    }
    if (!list.nextEntryLine(line)) break;
    read.emplace_back(line, list.lineNumber());
  }
  return read;
}

}  // namespace
}  // namespace callroll

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace callroll;
  if (size == 0) return 0;
  const int callerCount = 1 + data[0] % kLargestCallerCount;
  const RunConfig config = configFor(callerCount);

  const std::string_view file = fuzz::bytesOf(data + 1, size - 1);
  check(entryLinesOneByOne(file) ==
            entryLinesWithWrittenRuns(file, static_cast<std::size_t>(callerCount)),
        "written lines passed over a run at a time are the lines read one at a time");

  BulletinHistory read;
  try {
    parseHistory(std::string(file), callerCount, read);
  } catch (const RunFailure&) {
    check(read.newestColour == BulletinHistory{}.newestColour,
          "a failed reading leaves the starting colour");
  }
  checkShape(read, callerCount);

  const CallerEntry caller = fuzz::sampleEntry();
  const std::string count = listCountText(read.entries.size() + 1);
  const std::string colour = composeBulletin(BulletinVariant::Colour, config, read, caller, count);
  composeBulletin(BulletinVariant::Plain, config, read, caller, count);

  BulletinHistory again;
  try {
    parseHistory(colour, callerCount, again);
  } catch (const RunFailure&) {
    check(false, "a written colour bulletin reads back without a failure");
  }
  checkShape(again, callerCount);

  const std::size_t expected =
      std::min(static_cast<std::size_t>(callerCount - 1), read.entries.size() + 1);
  check(again.entries.size() == expected, "the new list holds the new entry and the kept ones");
  if (expected == 0) {
    check(again.newestColour == (EntryColour{0, 0}), "no entry taken reads as colour 0 and 0");
    return 0;
  }
  const EntryColour newColour = nextEntryColour(read.newestColour);
  check(again.entries[0].prefix() == "\xba " + entryColourSequence(newColour) &&
            again.entries[0].body() == fuzz::entryBody(caller),
        "the new entry reads back as written");
  check(again.newestColour == newColour, "the new entry's colour reads back");
  for (std::size_t i = 1; i < expected; ++i) {
    const KeptEntry& before = read.entries[i - 1];
    if (carriedWhole(before))
      check(again.entries[i] == before, "a kept entry reads back unchanged");
  }
  return 0;
}
