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

// Older bulletins had one blank more before the date and none after its bar:
// the date and its bar move one place to the left, a blank follows the bar.
// The body is converted where it lies.
void convertOldLayout(char* body, std::size_t size) {
  if (size < 48 || body[46] != ' ' || body[47] != ' ') return;
  if (size < 55) throw RunFailure(kIllegalFunctionCall);
  std::copy(body + 47, body + 55, body + 46);
  body[54] = ' ';
}

// line lies in text, which the entry then points into.
KeptEntry entryFromLine(std::string_view line, std::string& text) {
  const std::size_t edge = line.find(kEdge);
  if (edge == std::string_view::npos) throw RunFailure(kIllegalFunctionCall);
  const std::string_view entryLine = line.substr(edge);
  const std::string_view prefix = bytesAt(entryLine, 1, kPrefixSize);
  const std::string_view body = bytesAt(entryLine, kPrefixSize + 1, kBodySize);
  if (!body.empty()) convertOldLayout(text.data() + (body.data() - text.data()), body.size());
  return KeptEntry(prefix.data(), prefix.size(), body.size());
}

EntryColour colourOfPrefix(std::string_view prefix) {
  return EntryColour{roundToInt32(readNumber(bytesAt(prefix, 5, 1))),
                     roundToInt32(readNumber(bytesAt(prefix, 7, 2)))};
}

}  // namespace

void parseHistory(std::string colourBulletinBytes, int callerCount, BulletinHistory& history) {
  history.entries.clear();
  history.text = std::move(colourBulletinBytes);
  // The NULs that reading drops go before the lines are taken, so that the
  // lines, and the entries, lie in the history's own bytes.
  if (history.text.find('\0') != std::string::npos) std::erase(history.text, '\0');
  TextLines lines(history.text);
  skipHead(lines);

  int counted = 0;
  while (!lines.atEnd()) {
    const std::string_view line = lines.next();
    if (holds(line, kBottomMark)) break;
    if (line.empty()) continue;
    if (++counted >= callerCount) break;
    history.entries.push_back(entryFromLine(line, history.text));
  }

  history.newestColour = history.entries.empty() ? EntryColour{0, 0}
                                                 : colourOfPrefix(history.entries.front().prefix());
}

void readHistory(const RunConfig& config, FileSystem& files, BulletinHistory& history) {
  std::string bytes;
  raiseIfFailed(files.readFile(config.colourBulletinPath, kBulletinReadLimit, &bytes));
  parseHistory(std::move(bytes), config.callerCount, history);
}

bool startsListOver(int failureNumber) {
  return failureNumber == kFileNotFound || failureNumber == kPathNotFound ||
         failureNumber == kIllegalFunctionCall || failureNumber == kInputPastEndOfFile;
}

void resetBulletins(const RunConfig& config, FileSystem& files) {
  constexpr std::string_view kOneEmptyLine = "\r\n";
  raiseIfFailed(files.replaceFile(config.colourBulletinPath, kOneEmptyLine));
  raiseIfFailed(files.replaceFile(config.plainBulletinPath, kOneEmptyLine));
}

}  // namespace callroll
