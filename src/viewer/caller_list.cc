#include "viewer/caller_list.h"

#include <algorithm>
#include <utility>

#include "core/kept_list_lines.h"
#include "core/text.h"
#include "core/text_lines.h"
#include "viewer/bulletin_title.h"

namespace callroll {
namespace {

constexpr char kEdge = '\xba';  // {186}
constexpr char kEscape = '\x1b';

// Up to count bytes from the 1-based position on, unpadded; none past the end.
std::string column(std::string_view text, std::size_t position, std::size_t count) {
  if (position > text.size()) return {};
  return std::string(trimLeadingBlanks(trimTrailingBlanks(text.substr(position - 1, count))));
}

// The parameters of ESC "[" p ";" p ... "m" (an empty parameter is 0), or
// none when the bytes are no such sequence.
std::optional<std::vector<int>> graphicsParameters(std::string_view sequence) {
  if (!sequence.starts_with("\x1b[") || !sequence.ends_with('m')) return std::nullopt;
  std::string_view rest = sequence.substr(2, sequence.size() - 3);
  std::vector<int> parameters;
  while (true) {
    const std::size_t semicolon = rest.find(';');
    const std::string_view part = rest.substr(0, semicolon);
    const int value = part.empty() ? 0 : wholeNumber(part);
    if (value < 0) return std::nullopt;
    parameters.push_back(value);
    if (semicolon == std::string_view::npos) return parameters;
    rest.remove_prefix(semicolon + 1);
  }
}

// The header text starts after {186} " " and, in the colour variant, its
// highlight; the headings stand at its positions 64-67 and 70-73.
void readHeadings(std::string_view header, CallerList& list) {
  std::string_view text = header.substr(std::min(header.find(kEdge), header.size()));
  text.remove_prefix(std::min<std::size_t>(2, text.size()));
  if (text.starts_with(kEscape)) text.remove_prefix(std::min(text.find('m') + 1, text.size()));
  list.column1Heading = column(text, 64, 4);
  list.column2Heading = column(text, 70, 4);
}

class ListReader {
 public:
  explicit ListReader(std::string_view bulletin) : lines_(bulletin), list_(lines_) {
    const std::string_view first = bulletin.substr(0, bulletin.find_first_of("\r\n"));
    plain_ = first.ends_with('\f') && !first.starts_with(kEscape);
  }

  CallerListReading read() {
    // Room for as many entries as the bytes could hold (an entry line takes
    // at least kEntryBodySize of them), so that a long list is never moved.
    reading_.list.callers.reserve(lines_.text().size() / kEntryBodySize);
    if (readHead()) {
      std::string_view line;
      while (reading_.error.empty() && list_.nextEntryLine(line)) readEntry(line);
    }
    if (!reading_.error.empty()) reading_.list.callers.clear();
    return std::move(reading_);
  }

 private:
  void fail(const std::string& what) {
    reading_.error = "a damaged list: line " + std::to_string(list_.lineNumber()) + " " + what;
  }

  // Passes over the head, taking the board name and the headings from it.
  // False when there is no list to read after it.
  bool readHead() {
    const KeptListLines::Head head = list_.passHead();
    if (head.found) {
      reading_.list.boardName = boardNameOfTitle(head.text);
      readHeadings(head.headerLine, reading_.list);
      return true;
    }
    // What a list started over leaves (nothing but empty lines) is an empty
    // list; anything else holds none.
    if (lines_.text().find_first_not_of("\r\n") != std::string_view::npos) {
      reading_.error = "no list in it: no separator line (byte 199) under a header";
    }
    return false;
  }

  void readEntry(std::string_view line) {
    const EntryLineParts parts =
        entryLineParts(line, plain_ ? kPlainEntryPrefixSize : kColourEntryPrefixSize);
    if (parts.fault == EntryLineParts::Fault::NoEdge) return fail("has no left edge (byte 186)");
    if (parts.fault == EntryLineParts::Fault::OlderLayoutCutShort) {
      return fail("holds an entry in the older layout cut short");
    }
    std::string body(parts.body);
    if (parts.olderLayout) toCurrentLayout(body);
    ListedCaller caller{column(body, 1, 24),
                        column(body, 27, 19),
                        column(body, 47, 7),
                        column(body, 56, 6),
                        column(body, 63, 5),
                        column(body, 70, 4),
                        plain_ ? std::nullopt
                               : graphicsParameters(parts.prefix.substr(
                                     std::min<std::size_t>(2, parts.prefix.size())))};
    reading_.list.callers.push_back(std::move(caller));
  }

  TextLines lines_;
  KeptListLines list_;
  bool plain_ = false;
  CallerListReading reading_;
};

}  // namespace

CallerListReading readCallerList(std::string_view bulletin) { return ListReader(bulletin).read(); }

}  // namespace callroll
