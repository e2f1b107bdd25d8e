#pragma once

// A bulletin's list of callers (caller_list.h) as JSON, for programs that
// feed it to web pages, chat bots or other boards. The layout is kept
// stable: a program may rely on every field below, and a change that would
// break such a program comes with a new version number.
//
//   {
//     "version": 1,
//     "board": "Example Board",        (null when the bulletin has no title)
//     "updated": "2027-01-05T21:05:00+00:00",
//                                      (the bulletin's modification time, ISO
//                                      8601 in local time with its offset;
//                                      null when read from standard input)
//     "count": 2,                      (the number of entries in "callers")
//     "callers": [                     (newest first, one entry a line)
//       {"name": "ALICE BAKER", "place": "SPRINGFIELD, IL", "date": "Jan. 5",
//        "time": "9:05p", "columns": [{"heading": "Baud", "text": "2400"},
//        {"heading": "Node", "text": "1"}], "colour": [1, 35]},
//       ...
//     ]
//   }
//
// Texts are UTF-8, code page 437 converted, without their padding blanks;
// "colour" is the parameters of the entry's ANSI colour sequence, or null.
// Control bytes, '"' and '\' are escaped, so the text is plain JSON
// whatever a bulletin holds; so are '<', '>' and '&', so that the JSON can
// stand inside a page's inline <script> as it is: no "</script>" or "<!--"
// in a caller's name ends the script or changes how the page reads it.

#include <string>
#include <string_view>

#include "core/byte_sink.h"
#include "viewer/caller_list.h"

namespace callroll {

// The version of the layout above.
inline constexpr int kJsonListVersion = 1;

// The JSON of the list in bulletin (the bytes up to its end-of-file mark),
// appended to out as it is made, each entry straight from its line; out is
// not flushed. updated: the "updated" text (list_time.h), empty for null.
// Answers the message of a damaged list (caller_list.h), of which nothing
// is appended, or an empty text.
std::string writeJsonList(std::string_view bulletin, std::string_view updated, ByteSink& out);

// The JSON of a list read whole.
std::string renderJson(const CallerList& list, std::string_view updated = {});

}  // namespace callroll
