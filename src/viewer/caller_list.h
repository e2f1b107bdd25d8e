#pragma once

// A bulletin's list of callers as data, for programs that take the list
// elsewhere (a web page's script, a chat bot, a feed between boards).
//
// The list is read as the door reads it back before a run: the head up to
// and including the separator under the header (core/kept_list_lines.h),
// then one entry a line up to the end of the file or a line
// holding the byte 200 (the bottom border), empty lines skipped. An entry
// line starts at its first byte 186; in the colour variant the 9 bytes
// {186} " " ESC[i;ffm are its prefix, in the plain variant (its first line
// ends with FF) the 2 bytes {186} " "; the 73 bytes after the prefix are
// the body, whose columns stand at 1-24 (name), 27-45 (place), 47-53
// (date), 56-61 (time), 63-67 and 70-73 (the two configurable columns). A
// body in the older layout, blanks at positions 47 and 48, is read as the
// door writes it back: its bytes 48 to 55 one place to the left. A file
// the door would start the list over from is damaged here too, except a
// list already started over (nothing but empty lines), which is an empty
// list.
//
// The lines are taken apart by core/kept_list_lines.h, the door's own
// reading. CallerListReader hands the entries on one at a time as views
// into the bulletin's bytes, so that a full list is never held twice;
// readCallerList collects them.

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/kept_list_lines.h"
#include "core/text_lines.h"

namespace callroll {

// One entry as the reader hands it on. Texts are code page 437 as the
// bulletin holds them, without the blanks that pad them to their column on
// either side.
struct ListedCallerView {
  std::string_view name;
  std::string_view place;
  std::string_view date;
  std::string_view time;
  std::string_view column1;
  std::string_view column2;
  // The parameters of the entry's own colour sequence ({1, 35} for
  // ESC[1;35m); none in the plain variant or when the prefix holds no
  // colour sequence.
  std::optional<std::span<const int>> colour;
};

// The list in a bulletin, read entry by entry. The bulletin's bytes must
// outlive the reader.
class CallerListReader {
 public:
  // Reads the head. bulletin: the bytes up to the file's end-of-file mark.
  explicit CallerListReader(std::string_view bulletin);
  // The entries would outlive a temporary's bytes.
  explicit CallerListReader(std::string&& bulletin) = delete;
  CallerListReader(const CallerListReader&) = delete;
  CallerListReader& operator=(const CallerListReader&) = delete;

  // From the title line, as UTF-8 (bulletin_title.h); none without one.
  const std::optional<std::string>& boardName() const { return boardName_; }
  // The two configurable columns' headings from the header line, code page
  // 437, unpadded; empty without a header line.
  std::string_view column1Heading() const { return column1Heading_; }
  std::string_view column2Heading() const { return column2Heading_; }

  // Moves to the next entry and returns true, or returns false where the
  // list ends or is damaged (error() tells which).
  bool next();
  // The entry next() moved to, taken apart. Its views are valid until the
  // next call of next().
  ListedCallerView caller();
  // Empty while the list reads; else what is damaged, for the sysop.
  const std::string& error() const { return error_; }

 private:
  // Passes over the head, taking the board name and the headings from it.
  // False when there is no list to read after it.
  bool readHead();
  void fail(const std::string& what);

  // The most parameters the 7 bytes after {186} " " can hold: ESC "[" ";;;;" "m".
  static constexpr std::size_t kMostColourParameters = kColourEntryPrefixSize - 2 - 3 + 1;

  TextLines lines_;
  KeptListLines list_;
  bool plain_ = false;
  bool listFound_ = false;
  std::optional<std::string> boardName_;
  std::string_view column1Heading_;
  std::string_view column2Heading_;
  std::string error_;
  // The entry moved to: its prefix and its body, which lies in olderBody_
  // where it had to be moved to the current layout.
  std::string_view prefix_;
  std::string_view body_;
  std::array<char, kEntryBodySize> olderBody_{};
  std::array<int, kMostColourParameters> colour_{};
};

// One entry, its texts held.
struct ListedCaller {
  std::string name;
  std::string place;
  std::string date;
  std::string time;
  std::string column1;
  std::string column2;
  std::optional<std::vector<int>> colour;  // as in ListedCallerView

  bool operator==(const ListedCaller&) const = default;
};

struct CallerList {
  std::optional<std::string> boardName;  // as CallerListReader tells them
  std::string column1Heading;
  std::string column2Heading;
  std::vector<ListedCaller> callers;  // in list order, newest first
};

struct CallerListReading {
  CallerList list;
  std::string error;  // empty when read; else what is damaged, for the sysop
};

// The whole list in bulletin, the bytes up to its end-of-file mark; no
// callers where it is damaged.
CallerListReading readCallerList(std::string_view bulletin);

}  // namespace callroll
