#pragma once

// The text a sysop's check prints, built line by line with what it found:
// notes, warnings (a run goes on, but not as the sysop may have meant) and
// failures (a run would not do its work). Pure: the caller prints the text.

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
  void warn(std::string_view text);
  void fail(std::string_view text);

  bool runWouldSucceed() const { return failures_.empty(); }
  // The report with its verdict line at the end.
  std::string finished() const;

 private:
  std::string text_;
  int warnings_ = 0;
  std::vector<std::string> failures_;
};

// Text from a file as the sysop sees it, in double quotes: control bytes in
// caret notation (ESC as ^[, 127 as ^?), everything else as it is.
std::string quoted(std::string_view text);

}  // namespace callroll
