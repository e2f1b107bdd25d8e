#include "bulletin/history_reader.h"

#include <span>
#include <string>
#include <utility>

#include "core/kept_list_lines.h"
#include "core/lenient_number.h"
#include "core/run_failure.h"
#include "core/text_lines.h"

namespace callroll {

namespace {

// Up to count bytes from the 1-based position on; none past the end.
std::string_view bytesAt(std::string_view text, std::size_t position, std::size_t count) {
  return position > text.size() ? std::string_view() : text.substr(position - 1, count);
}

// The entry points into the bytes line lies in, or, for a body in the older
// layout, into a converted copy of its prefix and body that the history holds.
KeptEntry entryFromLine(std::string_view line, BulletinHistory& history) {
  const EntryLineParts parts = entryLineParts(line, kColourEntryPrefixSize);
  if (parts.fault != EntryLineParts::Fault::None) throw RunFailure(kIllegalFunctionCall);
  if (!parts.olderLayout)
    return KeptEntry(parts.prefix.data(), parts.prefix.size(), parts.body.size());
  std::string bytes = std::string(parts.prefix) + std::string(parts.body);
  toCurrentLayout(std::span(bytes).subspan(parts.prefix.size()));
  return KeptEntry(history.hold(std::move(bytes)).data(), parts.prefix.size(), parts.body.size());
}

EntryColour colourOfPrefix(std::string_view prefix) {
  return EntryColour{roundToInt32(readNumber(bytesAt(prefix, 5, 1))),
                     roundToInt32(readNumber(bytesAt(prefix, 7, 2)))};
}

// The kept entries of lines, which lie in bytes the history keeps: the
// written entry lines as they lie, a run at a time, each other line on its
// own.
void readEntries(TextLines& lines, int callerCount, BulletinHistory& history) {
  KeptListLines list(lines);
  if (!list.passHead().found) throw RunFailure(kInputPastEndOfFile);
  const std::size_t wanted = callerCount > 1 ? static_cast<std::size_t>(callerCount) - 1 : 0;
  KeptEntries& entries = history.entries;
  std::string_view line;
  while (entries.size() < wanted) {
    const KeptListLines::WrittenLines written = list.passWrittenEntryLines(wanted - entries.size());
    entries.appendWrittenLines(written.first, written.count);
    if (entries.size() == wanted || !list.nextEntryLine(line)) break;
    entries.push_back(entryFromLine(line, history));
  }
  history.newestColour =
      entries.empty() ? EntryColour{0, 0} : colourOfPrefix(entries.front().prefix());
}

}  // namespace

void parseHistory(std::string colourBulletinBytes, int callerCount, BulletinHistory& history) {
  history.restart(std::move(colourBulletinBytes));
  TextLines lines(history.text);
  if (!lines.droppedNuls()) return readEntries(lines, callerCount, history);
  // Those lines lie in a copy that goes with them: the history keeps one.
  TextLines copiedLines(history.hold(std::string(lines.text())));
  readEntries(copiedLines, callerCount, history);
}

}  // namespace callroll
