#include "core/text_lines.h"

#include <algorithm>
#include <cstring>

#include "core/run_failure.h"

namespace callroll {

TextLines::TextLines(std::string_view fileBytes)
    : text_(fileBytes.substr(0, fileBytes.find(kEndOfFileMark))) {
  if (text_.find('\0') != std::string_view::npos) {
    withoutNuls_ = std::string(text_);
    std::erase(withoutNuls_, '\0');
    text_ = withoutNuls_;
    droppedNuls_ = true;
  }
}

std::size_t TextLines::nextOf(char lineEnd, std::size_t& known) {
  // Each search starts where the last one ended, so a file holding only one
  // kind of line end is still searched once in all.
  if (known < next_ || known == kUnknown) {
    const void* found = std::memchr(text_.data() + next_, lineEnd, text_.size() - next_);
    known = found ? static_cast<std::size_t>(static_cast<const char*>(found) - text_.data())
                  : text_.size();
  }
  return known;
}

std::string_view TextLines::next() {
  if (atEnd()) throw RunFailure(kInputPastEndOfFile);
  const std::size_t end = std::min(nextOf('\r', nextCr_), nextOf('\n', nextLf_));
  const std::string_view line = text_.substr(next_, end - next_);
  next_ = end + 1;
  if (end < text_.size() && text_[end] == '\r' && next_ < text_.size() && text_[next_] == '\n') {
    ++next_;
  }
  return line;
}

std::size_t appendOffset(std::string_view fileBytes) {
  const std::size_t windowStart =
      fileBytes.size() > kEndOfFileMarkWindow ? fileBytes.size() - kEndOfFileMarkWindow : 0;
  const std::size_t mark = fileBytes.find(kEndOfFileMark, windowStart);
  return mark == std::string_view::npos ? fileBytes.size() : mark;
}

}  // namespace callroll
