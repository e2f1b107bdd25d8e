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

}  // namespace

std::string_view KeptListLines::nextLine() {
  ++lineNumber_;
  return lines_.next();
}

// The head runs up to the first line in the separator's written shape, so
// that a title holding the byte 199 (a board name with it) is passed over;
// in a file without such a line, up to the first line holding the byte 199,
// as lists edited by hand were always read. One reading finds either: only
// a file without the written shape is read on to its end and then from
// after its first marked line again.
KeptListLines::Head KeptListLines::passHead() {
  const std::size_t start = lines_.offset();
  Head head;
  struct Place {
    std::size_t offset = std::string_view::npos;
    std::size_t lineNumber = 0;
    std::string_view headerLine;
  } firstMarked;
  while (!lines_.atEnd()) {
    const std::string_view line = nextLine();
    if (isWrittenSeparator(line)) {
      head.found = true;
      break;
    }
    if (firstMarked.offset == std::string_view::npos && holds(line, kSeparatorMark)) {
      firstMarked = {lines_.offset(), lineNumber_, head.headerLine};
    }
    if (holds(line, kEdge)) head.headerLine = line;
  }
  if (!head.found) {
    if (firstMarked.offset == std::string_view::npos) return head;
    lines_.rewind(firstMarked.offset);
    lineNumber_ = firstMarked.lineNumber;
    head.headerLine = firstMarked.headerLine;
    head.found = true;
  }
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
