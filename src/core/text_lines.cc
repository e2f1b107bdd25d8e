#include "core/text_lines.h"

#include <algorithm>

#include "core/run_failure.h"

namespace callroll {

TextLines::TextLines(std::string_view fileBytes) {
  const std::string_view text = fileBytes.substr(0, fileBytes.find(kEndOfFileMark));
  text_.reserve(text.size());
  std::copy_if(text.begin(), text.end(), std::back_inserter(text_), [](char c) { return c != '\0'; });
}

std::string TextLines::next() {
  if (atEnd()) throw RunFailure(kInputPastEndOfFile);
  const std::size_t end = std::min(text_.find_first_of("\r\n", next_), text_.size());
  std::string line = text_.substr(next_, end - next_);
  next_ = end + 1;
  if (end < text_.size() && text_[end] == '\r' && next_ < text_.size() && text_[next_] == '\n') {
    ++next_;
  }
  return line;
}

std::size_t appendOffset(std::string_view fileBytes) {
  constexpr std::size_t kWindow = 128;
  const std::size_t windowStart = fileBytes.size() > kWindow ? fileBytes.size() - kWindow : 0;
  const std::size_t mark = fileBytes.find(kEndOfFileMark, windowStart);
  return mark == std::string_view::npos ? fileBytes.size() : mark;
}

}  // namespace callroll
