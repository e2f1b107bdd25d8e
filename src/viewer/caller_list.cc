#include "viewer/caller_list.h"

#include <algorithm>
#include <utility>

#include "core/text.h"
#include "core/text_lines.h"
#include "viewer/bulletin_title.h"

namespace callroll {
namespace {

constexpr char kSeparatorMark = '\xc7';  // {199}
constexpr char kBottomMark = '\xc8';     // {200}
constexpr char kEdge = '\xba';           // {186}
constexpr char kEscape = '\x1b';
constexpr std::size_t kColourPrefixSize = 9;
constexpr std::size_t kPlainPrefixSize = 2;
constexpr std::size_t kBodySize = 73;

bool holds(std::string_view line, char mark) { return line.find(mark) != std::string_view::npos; }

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

// Older bulletins had one blank more before the date and none after its bar.
std::string currentLayout(std::string_view body) {
  std::string converted(body);
  std::copy(converted.begin() + 47, converted.begin() + 55, converted.begin() + 46);
  converted[54] = ' ';
  return converted;
}

class ListReader {
 public:
  explicit ListReader(std::string_view bulletin) : lines_(bulletin) {
    const std::string_view first = bulletin.substr(0, bulletin.find_first_of("\r\n"));
    plain_ = first.ends_with('\f') && !first.starts_with(kEscape);
  }

  CallerListReading read() {
    if (readHead()) {
      while (!lines_.atEnd() && reading_.error.empty()) {
        const std::string_view line = nextLine();
        if (holds(line, kBottomMark)) break;
        if (!line.empty()) readEntry(line);
      }
    }
    if (!reading_.error.empty()) reading_.list.callers.clear();
    return std::move(reading_);
  }

 private:
  std::string_view nextLine() {
    ++lineNumber_;
    return lines_.next();
  }

  void fail(const std::string& what) {
    reading_.error = "a damaged list: line " + std::to_string(lineNumber_) + " " + what;
  }

  // Passes over the head, taking the board name and the headings from it.
  // False when there is no list to read after it.
  bool readHead() {
    const std::size_t start = lines_.offset();
    std::string_view header;
    bool onlyEmptyLines = true;
    while (!lines_.atEnd()) {
      const std::string_view line = nextLine();
      if (holds(line, kSeparatorMark)) {
        const std::string_view head = lines_.text().substr(start, lines_.offset() - start);
        reading_.list.boardName = boardNameOfTitle(head);
        readHeadings(header, reading_.list);
        return true;
      }
      if (holds(line, kEdge)) header = line;
      onlyEmptyLines = onlyEmptyLines && line.empty();
    }
    // What a list started over leaves is an empty list; anything else holds none.
    if (!onlyEmptyLines) {
      reading_.error = "no list in it: no separator line (byte 199) under a header";
    }
    return false;
  }

  void readEntry(std::string_view line) {
    const std::size_t edge = line.find(kEdge);
    if (edge == std::string_view::npos) return fail("has no left edge (byte 186)");
    const std::string_view entry = line.substr(edge);
    const std::size_t prefixSize =
        std::min(plain_ ? kPlainPrefixSize : kColourPrefixSize, entry.size());
    const std::string_view prefix = entry.substr(0, prefixSize);
    std::string body(entry.substr(prefixSize, kBodySize));
    if (body.size() >= 48 && body[46] == ' ' && body[47] == ' ') {
      if (body.size() < 55) return fail("holds an entry in the older layout cut short");
      body = currentLayout(body);
    }
    ListedCaller caller{
        column(body, 1, 24),
        column(body, 27, 19),
        column(body, 47, 7),
        column(body, 56, 6),
        column(body, 63, 5),
        column(body, 70, 4),
        plain_ ? std::nullopt
               : graphicsParameters(prefix.substr(std::min<std::size_t>(2, prefix.size())))};
    reading_.list.callers.push_back(std::move(caller));
  }

  TextLines lines_;
  bool plain_ = false;
  std::size_t lineNumber_ = 0;
  CallerListReading reading_;
};

}  // namespace

CallerListReading readCallerList(std::string_view bulletin) { return ListReader(bulletin).read(); }

}  // namespace callroll
