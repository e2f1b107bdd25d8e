#include "core/kept_list_lines.h"

#include <algorithm>

namespace callroll {

namespace {

constexpr char kSeparatorMark = '\xc7';  // {199}, left end of the separator
constexpr char kBottomMark = '\xc8';     // {200}, left end of the bottom border
constexpr char kEdge = '\xba';           // {186}, left edge of an entry line

// The older layout had one blank more before the date and none after its bar.
constexpr std::size_t kOlderLayoutBlanks = 46;  // 0-based: positions 47 and 48
constexpr std::size_t kOlderLayoutMoved = 55;   // the bytes up to 55 move

// Whether a body has the older layout's two blanks.
bool inOlderLayout(std::string_view body) {
  return body.size() >= kOlderLayoutBlanks + 2 && body[kOlderLayoutBlanks] == ' ' &&
         body[kOlderLayoutBlanks + 1] == ' ';
}

bool holds(std::string_view line, char mark) { return line.find(mark) != std::string_view::npos; }

// The separator as the door writes it, in colour ({199} in the frame colour,
// 75 x {196}, the frame colour again, {182}) and plain.
bool isWrittenSeparator(std::string_view line) {
  constexpr std::string_view kFrameColour = "\x1b[0;36m";
  constexpr std::size_t kInside = 75;
  if (line.starts_with(kFrameColour)) {
    line.remove_prefix(kFrameColour.size());
    if (line.size() != 1 + kInside + kFrameColour.size() + 1) return false;
    if (line.substr(1 + kInside, kFrameColour.size()) != kFrameColour) return false;
  } else if (line.size() != 1 + kInside + 1) {
    return false;
  }
  return line.front() == kSeparatorMark && line.back() == '\xb6' &&
         line.find_first_not_of('\xc4', 1) == 1 + kInside;
}

// How many lines the head has: up to the first line in the separator's
// written shape, so that a title holding the byte 199 (a board name with
// it) is passed over; in a file without such a line, up to the first line
// holding the byte 199, as lists edited by hand were always read. 0 when
// there is neither.
std::size_t headLineCount(std::string_view text) {
  TextLines lines(text);
  std::size_t firstMarked = 0;
  for (std::size_t number = 1; !lines.atEnd(); ++number) {
    const std::string_view line = lines.next();
    if (isWrittenSeparator(line)) return number;
    if (firstMarked == 0 && holds(line, kSeparatorMark)) firstMarked = number;
  }
  return firstMarked;
}

}  // namespace

std::string_view KeptListLines::nextLine() {
  ++lineNumber_;
  return lines_.next();
}

KeptListLines::Head KeptListLines::passHead() {
  const std::size_t start = lines_.offset();
  const std::size_t headLines = headLineCount(lines_.text().substr(start));
  Head head;
  if (headLines == 0) {
    while (!lines_.atEnd()) {
      if (const std::string_view line = nextLine(); holds(line, kEdge)) head.headerLine = line;
    }
    return head;
  }
  for (std::size_t number = 1; number < headLines; ++number) {
    if (const std::string_view line = nextLine(); holds(line, kEdge)) head.headerLine = line;
  }
  nextLine();
  head.found = true;
  head.text = lines_.text().substr(start, lines_.offset() - start);
  bottomMark_ = lines_.text().find(kBottomMark, lines_.offset());
  return head;
}

bool KeptListLines::nextEntryLine(std::string_view& line) {
  while (!lines_.atEnd()) {
    line = nextLine();
    // The line that holds the bottom mark ends the list, and so does every
    // line after it.
    if (bottomMark_ < lines_.offset()) return false;
    if (!line.empty()) return true;
  }
  return false;
}

KeptListLines::WrittenLines KeptListLines::passWrittenEntryLines(std::size_t most) {
  constexpr std::size_t kLineSize = kWrittenEntryLineSize - 2;
  constexpr std::size_t kEndAt = kColourEntryPrefixSize + kEntryBodySize;
  const std::string_view text = lines_.text();
  const std::size_t start = lines_.offset();
  std::size_t count = 0;
  // Each line's shape is looked at in its fixed places; the line reading
  // then sees that its line end is where that shape puts it.
  for (std::size_t at = start; count < most; at += kWrittenEntryLineSize, ++count) {
    // The line that holds the bottom mark ends the list.
    if (at > text.size() || text.size() - at < kWrittenEntryLineSize ||
        bottomMark_ < at + kWrittenEntryLineSize) {
      break;
    }
    const std::string_view line = text.substr(at, kLineSize);
    if (line.front() != kEdge || line.substr(kEndAt) != kColourEntryEnd ||
        inOlderLayout(line.substr(kColourEntryPrefixSize, kEntryBodySize)) ||
        !lines_.passCrLfLine(kLineSize)) {
      break;
    }
  }
  lineNumber_ += count;
  return {text.data() + start, count};
}

EntryLineParts entryLineParts(std::string_view line, std::size_t prefixSize) {
  EntryLineParts parts;
  // The edge starts every line a bulletin writes: a search only otherwise.
  const std::size_t edge = !line.empty() && line.front() == kEdge ? 0 : line.find(kEdge);
  if (edge == std::string_view::npos) {
    parts.fault = EntryLineParts::Fault::NoEdge;
    return parts;
  }
  const std::string_view entry = line.substr(edge);
  parts.prefix = entry.substr(0, prefixSize);
  parts.body = entry.substr(parts.prefix.size(), kEntryBodySize);
  parts.olderLayout = inOlderLayout(parts.body);
  if (parts.olderLayout && parts.body.size() < kOlderLayoutMoved) {
    parts.fault = EntryLineParts::Fault::OlderLayoutCutShort;
  }
  return parts;
}

void toCurrentLayout(std::span<char> body) {
  std::copy(body.begin() + kOlderLayoutBlanks + 1, body.begin() + kOlderLayoutMoved,
            body.begin() + kOlderLayoutBlanks);
  body[kOlderLayoutMoved - 1] = ' ';
}

}  // namespace callroll
