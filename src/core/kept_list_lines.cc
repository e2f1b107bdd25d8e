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

bool holds(std::string_view line, char mark) { return line.find(mark) != std::string_view::npos; }

}  // namespace

std::string_view KeptListLines::nextLine() {
  ++lineNumber_;
  return lines_.next();
}

KeptListLines::Head KeptListLines::passHead() {
  const std::size_t start = lines_.offset();
  Head head;
  while (!lines_.atEnd()) {
    const std::string_view line = nextLine();
    if (holds(line, kSeparatorMark)) {
      head.found = true;
      head.text = lines_.text().substr(start, lines_.offset() - start);
      bottomMark_ = lines_.text().find(kBottomMark, lines_.offset());
      return head;
    }
    if (holds(line, kEdge)) head.headerLine = line;
  }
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
  parts.olderLayout = parts.body.size() >= kOlderLayoutBlanks + 2 &&
                      parts.body[kOlderLayoutBlanks] == ' ' &&
                      parts.body[kOlderLayoutBlanks + 1] == ' ';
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
