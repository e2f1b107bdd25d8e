#include "core/text_lines.h"


#include "core/run_failure.h"

namespace callroll {

TextLines::TextLines(std::string_view fileBytes)
    : text_(fileBytes.substr(0, fileBytes.find(kEndOfFileMark))) {
  if (text_.find('\0') != std::string_view::npos) {
    withoutNuls_ = std::string(text_);
    std::erase(withoutNuls_, '\0');
    text_ = withoutNuls_;
  }
}

std::string_view TextLines::next() {
  if (atEnd()) throw RunFailure(kInputPastEndOfFile);
  std::size_t end = next_;
  while (end < text_.size() && text_[end] != '\r' && text_[end] != '\n') ++end;
  const std::string_view line = text_.substr(next_, end - next_);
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
