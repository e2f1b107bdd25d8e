/*
 * Turns a bulletin's bytes into a board name, two headings and a run of caller entries. The
 * constructor settles the variant and reads the head; next() then steps through the entry lines,
 * keeping the current prefix and body, and caller() cuts those into columns. A failure is kept in
 * error_, after which next() returns false without reading on. readCallerList runs such a reader
 * to its end and copies its views into strings that outlive it.
 */
#include "viewer/caller_list.h"

#include <algorithm>
#include <utility>

#include "core/text.h"
#include "viewer/bulletin_title.h"

namespace callroll {
namespace {

constexpr char kEdge = '\xba';  // {186}
constexpr char kEscape = '\x1b';

// Up to count bytes from the 1-based position on, unpadded; none past the end.
std::string_view column(std::string_view text, std::size_t position, std::size_t count) {
  // substr throws when its start lies past the end, so a line cut short must be caught here; a
  // position equal to the size still gives the last byte.
  if (position > text.size()) return {};
  return trimLeadingBlanks(trimTrailingBlanks(text.substr(position - 1, count)));
}

// The parameters of ESC "[" p ";" p ... "m" (an empty parameter is 0), put
// in values; none when the bytes are no such sequence or hold more
// parameters than values has room for.
std::optional<std::span<const int>> graphicsParameters(std::string_view sequence,
                                                       std::span<int> values) {
  // Both tests together guarantee at least three bytes, so the size minus 3 below can't wrap
  // around.
  if (!sequence.starts_with("\x1b[") || !sequence.ends_with('m')) return std::nullopt;
  std::string_view rest = sequence.substr(2, sequence.size() - 3);
  // Running out of room with a semicolon still to come leaves the loop and returns none. For
  // ESC[;;36m the rest is ";;36", which gives 0, 0 and 36.
  for (std::size_t count = 0; count < values.size();) {
    const std::size_t semicolon = rest.find(';');
    const std::string_view part = rest.substr(0, semicolon);
    const int value = part.empty() ? 0 : wholeNumber(part);
    if (value < 0) return std::nullopt;
    values[count++] = value;
    if (semicolon == std::string_view::npos) return values.first(count);
    rest.remove_prefix(semicolon + 1);
  }
  return std::nullopt;
}

}  // namespace

// list_ is built from lines_, so lines_ must stay declared before it.
CallerListReader::CallerListReader(std::string_view bulletin) : lines_(bulletin), list_(lines_) {
  const std::string_view first = bulletin.substr(0, bulletin.find_first_of("\r\n"));
  // Decides whether next() splits off a prefix of 2 bytes or 9, and whether caller() looks for a
  // colour.
  plain_ = first.ends_with('\f') && !first.starts_with(kEscape);
  listFound_ = readHead();
}

bool CallerListReader::readHead() {
  const KeptListLines::Head head = list_.passHead();
  if (head.found) {
    boardName_ = boardNameOfTitle(head.text);
    // The header text starts after {186} " " and, in the colour variant,
    // its highlight; the headings stand at its positions 64-67 and 70-73.
    std::string_view text =
        head.headerLine.substr(std::min(head.headerLine.find(kEdge), head.headerLine.size()));
    text.remove_prefix(std::min<std::size_t>(2, text.size()));
    // Without an "m" the find gives npos, and npos + 1 wraps to 0, so nothing is removed.
    if (text.starts_with(kEscape)) text.remove_prefix(std::min(text.find('m') + 1, text.size()));
    column1Heading_ = column(text, 64, 4);
    column2Heading_ = column(text, 70, 4);
    return true;
  }
  // What a list started over leaves (nothing but empty lines) is an empty
  // list; anything else holds none.
  if (lines_.text().find_first_not_of("\r\n") != std::string_view::npos) {
    error_ = "no list in it: no separator line (byte 199) under a header";
  }
  return false;
}

void CallerListReader::fail(const std::string& what) {
  error_ = "a damaged list: line " + std::to_string(list_.lineNumber()) + " " + what;
}

// The tests run from left to right, so after a failed head or an error no further line is taken
// and the line number in the message stays put.
bool CallerListReader::next() {
  std::string_view line;
  if (!listFound_ || !error_.empty() || !list_.nextEntryLine(line)) return false;
  const EntryLineParts parts =
      entryLineParts(line, plain_ ? kPlainEntryPrefixSize : kColourEntryPrefixSize);
  if (parts.fault == EntryLineParts::Fault::NoEdge) {
    fail("has no left edge (byte 186)");
    return false;
  }
  if (parts.fault == EntryLineParts::Fault::OlderLayoutCutShort) {
    fail("holds an entry in the older layout cut short");
    return false;
  }
  prefix_ = parts.prefix;
  body_ = parts.body;
  if (parts.olderLayout) {
    // The bulletin is a read-only view, so the shift is made in olderBody_. The next older entry
    // overwrites that copy, which ends the life of views into it.
    const auto moved = std::copy(body_.begin(), body_.end(), olderBody_.begin());
    toCurrentLayout(std::span(olderBody_.begin(), moved));
    body_ = std::string_view(olderBody_.data(), body_.size());
  }
  return true;
}

// The colour is parsed into colour_, which the next call in the colour variant may overwrite.
// Before the first next() prefix and body are empty, and so are the texts.
ListedCallerView CallerListReader::caller() {
  return {column(body_, 1, 24),
          column(body_, 27, 19),
          column(body_, 47, 7),
          column(body_, 56, 6),
          column(body_, 63, 5),
          column(body_, 70, 4),
          plain_ ? std::nullopt
                 : graphicsParameters(prefix_.substr(std::min<std::size_t>(2, prefix_.size())),
                                      colour_)};
}

CallerListReading readCallerList(std::string_view bulletin) {
  CallerListReader reader(bulletin);
  CallerListReading reading;
  CallerList& list = reading.list;
  list.boardName = reader.boardName();
  list.column1Heading = reader.column1Heading();
  list.column2Heading = reader.column2Heading();
  while (reader.next()) {
    const ListedCallerView caller = reader.caller();
    list.callers.push_back(
        {std::string(caller.name), std::string(caller.place), std::string(caller.date),
         std::string(caller.time), std::string(caller.column1), std::string(caller.column2),
         caller.colour
             ? std::optional(std::vector<int>(caller.colour->begin(), caller.colour->end()))
             : std::nullopt});
  }
  // Read after the loop, since either the constructor or next() may have set it.
  reading.error = reader.error();
  // Entries read before the damage are dropped too, but the board name and headings stay.
  if (!reading.error.empty()) list.callers.clear();
  return reading;
}

}  // namespace callroll
