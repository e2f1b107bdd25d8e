#include "bulletin/history_reader.h"

#include <algorithm>
#include <string>
#include <utility>

#include "core/lenient_number.h"
#include "core/run_failure.h"
#include "core/text_lines.h"

namespace callroll {

namespace {

constexpr char kSeparatorMark = '\xc7';  // {199}, left end of the separator
constexpr char kBottomMark = '\xc8';     // {200}, left end of the bottom border
constexpr char kEdge = '\xba';           // {186}, left edge of an entry line
constexpr std::size_t kPrefixSize = 9;
constexpr std::size_t kBodySize = 73;

// Up to count bytes from the 1-based position on; none past the end.
std::string_view bytesAt(std::string_view text, std::size_t position, std::size_t count) {
  return position > text.size() ? std::string_view() : text.substr(position - 1, count);
}

bool holds(std::string_view line, char mark) { return line.find(mark) != std::string_view::npos; }

// Passes over the control code line, the title, the top border and the
// header, up to and including the separator.
void skipHead(TextLines& lines) {
  while (!holds(lines.next(), kSeparatorMark)) continue;
}

bool inOlderLayout(std::string_view body) {
  return body.size() >= 48 && body[46] == ' ' && body[47] == ' ';
}

// Older bulletins had one blank more before the date and none after its bar:
// the date and its bar move one place to the left, a blank follows the bar.
// The prefix and the converted body go to a copy the history holds.
KeptEntry convertedEntry(std::string_view prefix, std::string_view body, BulletinHistory& history) {
  if (body.size() < 55) throw RunFailure(kIllegalFunctionCall);
  std::string bytes = std::string(prefix) + std::string(body);
  char* converted = bytes.data() + prefix.size();
  std::copy(converted + 47, converted + 55, converted + 46);
  converted[54] = ' ';
  return KeptEntry(history.hold(std::move(bytes)).data(), prefix.size(), body.size());
}

// The entry points into the bytes line lies in.
KeptEntry entryFromLine(std::string_view line, BulletinHistory& history) {
  const std::size_t edge = line.find(kEdge);
  if (edge == std::string_view::npos) throw RunFailure(kIllegalFunctionCall);
  const std::string_view entryLine = line.substr(edge);
  const std::string_view prefix = bytesAt(entryLine, 1, kPrefixSize);
  const std::string_view body = bytesAt(entryLine, kPrefixSize + 1, kBodySize);
  if (inOlderLayout(body)) return convertedEntry(prefix, body, history);
  return KeptEntry(prefix.data(), prefix.size(), body.size());
}

EntryColour colourOfPrefix(std::string_view prefix) {
  return EntryColour{roundToInt32(readNumber(bytesAt(prefix, 5, 1))),
                     roundToInt32(readNumber(bytesAt(prefix, 7, 2)))};
}

// The kept entries of lines, which lie in bytes the history keeps.
void readEntries(TextLines& lines, int callerCount, BulletinHistory& history) {
  skipHead(lines);
  // The list ends at the line that holds the first bottom mark: one search,
  // where a search of every line would read a full list twice.
  const std::size_t bottomMark = lines.text().find(kBottomMark, lines.offset());
  int counted = 0;
  while (!lines.atEnd()) {
    const std::string_view line = lines.next();
    if (bottomMark < lines.offset()) break;
    if (line.empty()) continue;
    if (++counted >= callerCount) break;
    history.entries.push_back(entryFromLine(line, history));
  }
  history.newestColour = history.entries.empty() ? EntryColour{0, 0}
                                                 : colourOfPrefix(history.entries.front().prefix());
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
