#pragma once

// Reading a text file line by line, the way every file of the program is
// read: a line ends at CR LF, at a lone CR or at a lone LF; NUL bytes are
// dropped; the byte 26 marks the end of the file; a last line without a line
// end still counts. Reading past the last line is failure 62.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace callroll {

inline constexpr char kEndOfFileMark = 26;

// The bytes given must outlive the object and the lines it hands out.
class TextLines {
 public:
  explicit TextLines(std::string_view fileBytes);
  // The lines would outlive a temporary's bytes.
  explicit TextLines(std::string&& fileBytes) = delete;
  TextLines(const TextLines&) = delete;
  TextLines& operator=(const TextLines&) = delete;

  bool atEnd() const { return next_ >= text_.size(); }
  // The text the lines lie in: up to the end-of-file mark, NULs dropped.
  std::string_view text() const { return text_; }
  // Where in text() the next line starts.
  std::size_t offset() const { return next_; }
  // Whether the text held NULs, so that the lines lie in a copy of it that
  // this object holds.
  bool droppedNuls() const { return droppedNuls_; }
  // The next line without its line end, valid while this object and the
  // bytes given live. Throws RunFailure(62) at the end.
  std::string_view next();
  // Passes over the next line as next() would, when it is length bytes long
  // and ends with CR LF: for a line whose length is known beforehand, found
  // without searching for its end. Returns false, passing over nothing,
  // when it is not such a line.
  bool passCrLfLine(std::size_t length);
  // Reads on from offset, a place offset() gave before: the lines from
  // there are read again.
  void rewind(std::size_t offset);

 private:
  static constexpr std::size_t kUnknown = static_cast<std::size_t>(-1);
  // Where the next line end of that kind stands at or after next_.
  std::size_t nextOf(char lineEnd, std::size_t& known);

  std::string withoutNuls_;  // a copy of the text, made only when it holds a NUL
  std::string_view text_;    // the file's text: up to its end-of-file mark, NULs dropped
  bool droppedNuls_ = false;
  std::size_t next_ = 0;
  std::size_t nextCr_ = kUnknown;  // the position of the next CR found, or the end
  std::size_t nextLf_ = kUnknown;
};

// The first count lines of a file read line by line, for the files whose
// lines are numbered (the drop files): a line the file does not have is
// empty, and the lines past count are never looked at.
template <std::size_t count>
std::array<std::string, count> firstLines(std::string_view fileBytes) {
  std::array<std::string, count> lines;
  TextLines file(fileBytes);
  for (std::size_t number = 0; number < count && !file.atEnd(); ++number) {
    lines[number] = std::string(file.next());
  }
  return lines;
}

// How far from a text file's end an end-of-file mark is looked for before a
// line is appended: the mark an old editor leaves is within it, a byte 26
// earlier in the file is text.
inline constexpr std::size_t kEndOfFileMarkWindow = 128;

// Where a line appended to a text file must start: at the first end-of-file
// mark when the last kEndOfFileMarkWindow bytes of the file hold one, else at
// the file's end.
std::size_t appendOffset(std::string_view fileBytes);

}  // namespace callroll
