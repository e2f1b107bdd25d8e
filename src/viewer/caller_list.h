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
// The lines are taken apart by core/kept_list_lines.h, the door's own reading.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace callroll {

// One entry. Texts are code page 437 as the bulletin holds them, without
// the blanks that pad them to their column on either side.
struct ListedCaller {
  std::string name;
  std::string place;
  std::string date;
  std::string time;
  std::string column1;
  std::string column2;
  // The parameters of the entry's own colour sequence ({1, 35} for
  // ESC[1;35m); none in the plain variant or when the prefix holds no
  // colour sequence.
  std::optional<std::vector<int>> colour;

  bool operator==(const ListedCaller&) const = default;
};

struct CallerList {
  // From the title line, as UTF-8 (bulletin_title.h); none without one.
  std::optional<std::string> boardName;
  // The two configurable columns' headings from the header line, code page
  // 437, unpadded; empty without a header line.
  std::string column1Heading;
  std::string column2Heading;
  std::vector<ListedCaller> callers;  // in list order, newest first
};

struct CallerListReading {
  CallerList list;
  std::string error;  // empty when read; else what is damaged, for the sysop
};

// The list in bulletin, the bytes up to its end-of-file mark.
CallerListReading readCallerList(std::string_view bulletin);

}  // namespace callroll
