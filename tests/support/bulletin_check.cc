#include "support/bulletin_check.h"

#include "support/bytes.h"

namespace callroll::testkit {
namespace {

constexpr std::size_t kBodyWidth = 73;
constexpr std::string_view kHeaderStart = "CallerName";
constexpr std::string_view kCreditStart = " \\ CALLROLL 4.1";

std::string frameColour() { return sgr(0, 36); }
std::string reset() { return sgr(0); }

struct Shape {
  bool colour;

  std::string topBorder() const {
    return (colour ? frameColour() : "") + byte(201) + repeat(205, 75) + byte(187);
  }
  std::string separator() const {
    return colour ? frameColour() + byte(199) + repeat(196, 75) + frameColour() + byte(182)
                  : byte(199) + repeat(196, 75) + byte(182);
  }
  std::string bottomBorder() const {
    return byte(200) + repeat(205, 75) + byte(188) + (colour ? reset() : "");
  }
  std::string entryEnd() const { return " " + (colour ? frameColour() : "") + byte(186); }
};

// The lines of a file whose every line ends with CR LF; false when a byte
// stands outside that shape.
bool splitLines(std::string_view bytes, std::vector<std::string_view>* lines) {
  while (!bytes.empty()) {
    const std::size_t end = bytes.find("\r\n");
    if (end == std::string_view::npos) return false;
    const std::string_view line = bytes.substr(0, end);
    if (line.find_first_of("\r\n") != std::string_view::npos) return false;
    lines->push_back(line);
    bytes.remove_prefix(end + 2);
  }
  return true;
}

bool isEntryColour(std::string_view text) {
  return text.size() == 7 && text.substr(0, 2) == "\x1b[" && text[2] >= '0' && text[2] <= '9' &&
         text[3] == ';' && text[4] >= '0' && text[4] <= '9' && text[5] >= '0' && text[5] <= '9' &&
         text[6] == 'm';
}

bool isBody(std::string_view body) {
  const auto at = [&](std::size_t position, int value) {
    return static_cast<unsigned char>(body[position - 1]) == value;
  };
  return body.size() == kBodyWidth && at(25, 179) && at(26, ' ') && at(46, 179) && at(54, 179) &&
         at(55, ' ') && at(62, 179) && at(68, 179) && at(69, ' ');
}

// The body of an entry line, or empty when the line is no entry line.
std::string_view entryBody(std::string_view line, const Shape& shape) {
  const std::string start = byte(186) + " ";
  const std::string end = shape.entryEnd();
  if (!line.starts_with(start) || !line.ends_with(end)) return {};
  line.remove_prefix(start.size());
  line.remove_suffix(end.size());
  if (shape.colour) {
    if (line.size() < 7 || !isEntryColour(line.substr(0, 7))) return {};
    line.remove_prefix(7);
  }
  return isBody(line) ? line : std::string_view{};
}

::testing::AssertionResult lineFault(std::size_t index, std::string_view what,
                                     std::string_view line) {
  return ::testing::AssertionFailure()
         << "line " << index + 1 << ": " << what << " (\"" << std::string(line) << "\")";
}

::testing::AssertionResult checkLines(const std::vector<std::string_view>& lines,
                                      const Shape& shape) {
  if (lines.size() < 9) return ::testing::AssertionFailure() << lines.size() << " lines only";
  const std::string_view control = lines[0];
  const bool controlShaped = shape.colour ? control.starts_with("\x1b[2J\x1b[s") &&
                                                control.ends_with("\x1b[u" + repeat(' ', 11))
                                          : control.ends_with("\f");
  if (!controlShaped) return lineFault(0, "no control code line", control);

  std::size_t top = 1;
  while (top < lines.size() && lines[top] != shape.topBorder()) ++top;
  if (top == lines.size()) return ::testing::AssertionFailure() << "no top border";
  if (top < 2) return lineFault(top, "no title line before the top border", lines[top]);
  for (std::size_t i = 1; i + 1 < top; ++i) {
    if (!lines[i].empty()) return lineFault(i, "not an empty line before the title", lines[i]);
  }
  const std::string_view title = lines[top - 1];
  const std::string titleEnd = shape.colour ? "\\" + reset() : "\\";
  if (title.find(" /") == std::string_view::npos || !title.ends_with(titleEnd) ||
      title.find("These are the last") == std::string_view::npos) {
    return lineFault(top - 1, "no title line", title);
  }

  const std::string_view header = lines[top + 1];
  if (!header.starts_with(byte(186) + " ") || !header.ends_with(shape.entryEnd()) ||
      header.find(kHeaderStart) == std::string_view::npos) {
    return lineFault(top + 1, "no header line", header);
  }
  if (lines[top + 2] != shape.separator())
    return lineFault(top + 2, "no separator", lines[top + 2]);

  const std::size_t last = lines.size() - 1;
  if (!lines[last].empty()) return lineFault(last, "the last line is not empty", lines[last]);
  const std::string_view credit = lines[last - 1];
  const std::string creditEnd = shape.colour ? " /" + reset() : " /";
  if (credit.find(kCreditStart) == std::string_view::npos || !credit.ends_with(creditEnd)) {
    return lineFault(last - 1, "no credit line", credit);
  }
  if (lines[last - 2] != shape.bottomBorder()) {
    return lineFault(last - 2, "no bottom border", lines[last - 2]);
  }
  const std::size_t firstEntry = top + 3;
  if (firstEntry >= last - 2) return ::testing::AssertionFailure() << "no entry on the list";
  for (std::size_t i = firstEntry; i < last - 2; ++i) {
    if (entryBody(lines[i], shape).empty()) return lineFault(i, "not an entry line", lines[i]);
  }
  return ::testing::AssertionSuccess();
}

}  // namespace

::testing::AssertionResult wellFormedBulletin(std::string_view bytes, BulletinVariant variant) {
  std::vector<std::string_view> lines;
  if (!splitLines(bytes, &lines)) {
    return ::testing::AssertionFailure()
           << "a byte after the last CR LF or a lone CR or LF (" << bytes.size() << " bytes)";
  }
  return checkLines(lines, Shape{variant == BulletinVariant::Colour});
}

std::vector<std::string> listedNames(std::string_view bytes, BulletinVariant variant) {
  std::vector<std::string> names;
  std::vector<std::string_view> lines;
  const Shape shape{variant == BulletinVariant::Colour};
  if (!splitLines(bytes, &lines) || !checkLines(lines, shape)) return names;
  for (std::string_view line : lines) {
    const std::string_view body = entryBody(line, shape);
    if (body.empty()) continue;
    std::string name(body.substr(0, 24));
    name.erase(name.find_last_not_of(' ') + 1);
    names.push_back(name);
  }
  return names;
}

::testing::AssertionResult sameCallersInBoth(std::string_view colour, std::string_view plain) {
  if (auto whole = wellFormedBulletin(colour, BulletinVariant::Colour); !whole) return whole;
  if (auto whole = wellFormedBulletin(plain, BulletinVariant::Plain); !whole) return whole;
  const std::vector<std::string> coloured = listedNames(colour, BulletinVariant::Colour);
  const std::vector<std::string> plainly = listedNames(plain, BulletinVariant::Plain);
  if (coloured == plainly) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "the colour bulletin lists " << coloured.size() << " callers, the plain one "
         << plainly.size() << (coloured.size() == plainly.size() ? ", not the same" : "");
}

}  // namespace callroll::testkit
