#pragma once

// The kept list's lines by their byte layout alone, for every reader of a
// list of callers (the door taking its list back, the viewer showing it).
//
// The head of the file runs up to and including the separator under the
// header: the first line in the shape the door writes it (in colour
// ESC[0;36m {199} 75x{196} ESC[0;36m {182}, plain the same without the
// colours), so that a title holding the byte 199 is passed over; in a file
// without such a line, the first line holding the byte 199. Then each line is an entry
// until the end of the file or a line holding the byte 200 (the bottom
// border); empty lines are skipped. An entry line starts at its first byte
// 186; its prefix is the next 9 bytes ({186} " " ESC[i;ffm) where the list
// is in colour, 2 ({186} " ") where it is plain, and the 73 bytes after the
// prefix are its body (fewer when the line is shorter). A body in the older
// layout, blanks at positions 47 and 48, reads as its bytes 48 to 55 one
// place to the left and a blank at 55.
//
// A written entry line is one as the colour variant writes it: {186} and 8
// more bytes of prefix, a body of 73 not in the older layout, the entry end
// " " ESC[0;36m {186}, CR LF. A list its own run wrote is all such lines,
// taken without a search for their ends.

#include <cstddef>
#include <span>
#include <string_view>

#include "core/text_lines.h"

namespace callroll {

inline constexpr std::size_t kColourEntryPrefixSize = 9;
inline constexpr std::size_t kPlainEntryPrefixSize = 2;
inline constexpr std::size_t kEntryBodySize = 73;
inline constexpr std::string_view kColourEntryEnd = " \x1b[0;36m\xba";
// A written entry line's bytes with its CR LF.
inline constexpr std::size_t kWrittenEntryLineSize =
    kColourEntryPrefixSize + kEntryBodySize + kColourEntryEnd.size() + 2;

// The head and then the entry lines of a list, taken from lines, which must
// stand at the start of the file and outlive this object.
class KeptListLines {
 public:
  explicit KeptListLines(TextLines& lines) : lines_(lines) {}

  struct Head {
    bool found = false;  // false: the file ended before a separator line
    // The file's bytes up to and including the separator line's line end.
    std::string_view text;
    // The last line before the separator that holds a byte 186 (the
    // header's line); empty without one.
    std::string_view headerLine;
  };
  // Passes over the head; call once, first.
  Head passHead();

  // Sets line to the next entry line and returns true, or returns false
  // where the list ends. The line lies in lines' text.
  bool nextEntryLine(std::string_view& line);

  // Passes over the written entry lines from here on, up to most of them:
  // the lines nextEntryLine would hand out, each the prefix and body
  // entryLineParts would find in it. They lie one after the other in lines'
  // text from first on.
  struct WrittenLines {
    const char* first = nullptr;
    std::size_t count = 0;
  };
  WrittenLines passWrittenEntryLines(std::size_t most);

  // The 1-based number in the file of the line last passed over or handed out.
  std::size_t lineNumber() const { return lineNumber_; }

 private:
  std::string_view nextLine();

  TextLines& lines_;
  std::size_t lineNumber_ = 0;
  // Where the first byte 200 after the head stands in lines' text: one
  // search, where a search of every line would read a full list twice.
  std::size_t bottomMark_ = std::string_view::npos;
};

// An entry line's prefix and body, where they lie in the line.
struct EntryLineParts {
  enum class Fault {
    None,
    NoEdge,               // the line holds no byte 186
    OlderLayoutCutShort,  // an older-layout body shorter than 55 bytes
  };
  Fault fault = Fault::None;
  std::string_view prefix;
  std::string_view body;
  // The body is in the older layout: what it reads as is toCurrentLayout of
  // a copy.
  bool olderLayout = false;
};
EntryLineParts entryLineParts(std::string_view line, std::size_t prefixSize);

// Moves an older-layout body's bytes 48 to 55 one place to the left and puts
// a blank at 55; body is one that entryLineParts marked olderLayout (at
// least 55 bytes).
void toCurrentLayout(std::span<char> body);

}  // namespace callroll
