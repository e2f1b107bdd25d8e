#pragma once

// The text a sysop's check prints, built line by line with what it found:
// notes (worth knowing, nothing to mend), warnings (a run goes on, but not
// as the sysop may have meant) and failures (a run would not do its work). Pure: the caller prints
// the text.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace callroll {

class CheckReport {
 public:
  // A heading, flush left.
  void section(std::string_view title);
  // A line of the section, and a line below it, indented further.
  void item(std::string_view text);
  void detail(std::string_view text);
  void note(std::string_view text);
  void warn(std::string_view text);
  void fail(std::string_view text);
  // What the verdict waits on, said in it: "once the board has written the
  // drop file" for a file the board writes for each call.
  void succeedsOnlyAfter(std::string_view condition) { condition_ = condition; }

  bool runWouldSucceed() const { return failures_.empty(); }
  // The report with its verdict line at the end.
  std::string finished() const;

 private:
  std::string text_;
  std::string condition_;
  int warnings_ = 0;
  std::vector<std::string> failures_;
};

// Text from a file as the sysop sees it, in double quotes: control bytes in
// caret notation (ESC as ^[, 127 as ^?), everything else as it is.
std::string quoted(std::string_view text);

// A failure number in a sysop's words, the number after them as the error
// log gives it: "there is no such file (error 53)".
std::string failureInWords(int number);

// How many characters of text typed in UTF-8 became '?' when taken into
// code page 437 as converted.
std::size_t questionMarksAdded(std::string_view typed, std::string_view converted);

}  // namespace callroll
