// The drop-file reader and the caller's line over any drop file, as any board
// software may write it. Whatever the file holds, the caller's fields keep
// their widths, no byte of it that could damage a screen or the kept list
// reaches the list, and the caller's line reads back from the colour bulletin
// as it was written. Text taken from UTF-8 never grows, and code page 437
// shown as UTF-8 always comes back byte for byte.
//
// Input: the first byte picks the two column choices (0 to 5 each) and the
// clock reading; the rest is the drop file.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "bulletin/bulletin_composer.h"
#include "bulletin/caller_entry_format.h"
#include "bulletin/drop_file.h"
#include "bulletin/history_reader.h"
#include "core/cp437_utf8.h"
#include "core/lenient_number.h"
#include "core/run_failure.h"
#include "fuzz_check.h"

namespace callroll {
namespace {

using fuzz::check;

RunConfig configFor(std::uint8_t choices) {
  RunConfig config;
  config.boardName = "Fuzz Board";
  config.callerCount = 2;
  config.column1Choice = static_cast<float>(choices % 6);
  config.column2Choice = static_cast<float>(choices / 6 % 6);
  config.excludedLevels = {10, 20, 0};
  config.hiddenLevels = {5, 0};
  return config;
}

LocalTime clockFor(std::uint8_t choices) {
  return {1 + choices % 12, 1 + choices % 31, choices % 24, choices % 60};
}

// Bytes that the list never carries from caller text: controls, 127, 200
// (the bottom border's mark) and 255 (telnet's command byte).
bool listSafe(std::string_view text) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == 127 || byte == 200 || byte == 255) return false;
  }
  return true;
}

void checkEntry(const CallerEntry& entry) {
  check(entry.name.size() == 24 && entry.place.size() == 19, "name and place keep their widths");
  check(entry.dateText.size() == 7 && entry.timeText.size() == 6,
        "date and time keep their widths");
  check(entry.column1Text.size() == 5 && entry.column2Text.size() == 4,
        "the column texts keep their widths");
  check(entry.column1Header.size() == 4 && entry.column2Header.size() == 4,
        "the column headers keep their widths");
  check(listSafe(entry.name) && listSafe(entry.place) && listSafe(entry.column1Text) &&
            listSafe(entry.column2Text),
        "caller text reaches the list made safe");
}

// The caller's line, written at the top of a fresh list, reads back as written.
void checkReadsBack(const RunConfig& config, const CallerEntry& entry) {
  const BulletinHistory none;
  const std::string colour =
      composeBulletin(BulletinVariant::Colour, config, none, entry, listCountText(1));
  composeBulletin(BulletinVariant::Plain, config, none, entry, listCountText(1));
  BulletinHistory read;
  try {
    parseHistory(colour, config.callerCount, read);
  } catch (const RunFailure&) {
    check(false, "the caller's bulletin reads back without a failure");
  }
  check(read.entries.size() == 1 && read.entries[0].prefix() == "\xba \x1b[1;35m" &&
            read.entries[0].body() == fuzz::entryBody(entry),
        "the caller's line reads back as written");
}

void checkUtf8Taking(std::string_view text) {
  const std::string taken = cp437FromUtf8(text);
  check(taken.size() <= text.size(), "text taken from UTF-8 never grows");
  check(cp437FromUtf8(cp437ToUtf8(taken, false)) == taken,
        "code page 437 shown as UTF-8 comes back byte for byte");
}

}  // namespace
}  // namespace callroll

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace callroll;
  if (size == 0) return 0;
  const RunConfig config = configFor(data[0]);

  checkUtf8Taking(fuzz::bytesOf(data + 1, size - 1));
  const CallerInfo caller = parseDropFile(fuzz::bytesOf(data + 1, size - 1));
  check(caller.name.size() == 24 && caller.place.size() == 19, "name and place are fitted");
  check(caller.displayMode == (caller.graphicsText == "7E" ? "GR" : caller.graphicsText),
        "only 7E shows as GR");
  try {
    const float level = readNumber(caller.levelText);
    if (levelListed(config.excludedLevels, level)) return 0;
    levelListed(config.hiddenLevels, level);
    const CallerEntry entry = formatCallerEntry(config, caller, clockFor(data[0]));
    checkEntry(entry);
    checkReadsBack(config, entry);
  } catch (const RunFailure& failure) {
    // A level or speed too large to be held: the drop-file screen.
    check(failure.number() == kOverflow, "the caller's line fails only on a number too large");
  }
  return 0;
}
