/*
 * Builds repeatable input for the benchmarks: a config, a numbered caller, and a kept list made by
 * composing and parsing one bulletin per caller. The colour read back from each bulletin feeds the
 * next, so the entries must be made in order, one after another.
 */
#include "sample_list.h"

#include <string>
#include <string_view>
#include <vector>

#include "bulletin/bulletin_composer.h"
#include "bulletin/caller_entry_format.h"
#include "bulletin/caller_info.h"
#include "bulletin/history_reader.h"
#include "core/kept_list_lines.h"
#include "core/text.h"

namespace callroll::bench {

CallerEntry sampleEntry(const RunConfig& config, int number) {
  CallerInfo caller;
  caller.name = fit("CALLER" + numberText(number), 24);
  caller.place = fit("SPRINGFIELD, IL", 19);
  caller.speedText = "2400";
  caller.nodeText = numberText(1 + number % 4);
  caller.levelText = "20";
  // The clock derives from the number, so equal arguments give the same line; 61 gives day 6,
  // 13:01, and the day stays within 1 to 28, valid in any month.
  const LocalTime now{12, 1 + number % 28, number % 24, number % 60};
  return formatCallerEntry(config, caller, now);
}

void sampleHistory(const RunConfig& config, int count, BulletinHistory& history) {
  // Each entry is taken from a one-caller bulletin read back, as the next run
  // would take it; its colour follows the one before it. The oldest comes
  // first, so the list is kept from the end.
  std::vector<std::string> lines;
  EntryColour newest;
  for (int number = 1; number <= count; ++number) {
    BulletinHistory before;
    before.newestColour = newest;
    BulletinHistory readBack;
    // The limit is 2 because reading back leaves room for a new caller: a limit of 1 would keep no
    // entry, and front() below needs one.
    parseHistory(composeBulletin(BulletinVariant::Colour, config, before,
                                 sampleEntry(config, number), listCountText(1)),
                 2, readBack);
    lines.emplace_back(readBack.entries.front().prefixAndBody());
    newest = readBack.newestColour;
  }
  for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
    history.keep(std::string_view(*line).substr(0, kColourEntryPrefixSize),
                 std::string_view(*line).substr(kColourEntryPrefixSize));
  }
  // With a count of 0 both loops are skipped and this is the default colour.
  history.newestColour = newest;
}

RunConfig sampleConfig(int callerCount) {
  RunConfig config;
  config.boardName = "Example Board";
  config.dropFilePath = "DOOR.SYS";
  config.plainBulletinPath = "CALLERS.ASC";
  config.colourBulletinPath = "CALLERS.ANS";
  config.callerCount = callerCount;
  config.column1Choice = 1;
  config.column2Choice = 1;
  config.titleColourSequence = "\x1b[1;37;40m";
  config.headCodeN = "{NS";
  return config;
}

}  // namespace callroll::bench
