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

namespace {

// Whether bytes hold a CR or an LF: both looked for in one pass, a loop
// without early exit over bytes that the compiler can widen to vectors.
bool holdsLineEnd(std::string_view bytes) {
  unsigned char found = 0;
  for (const char byte : bytes)
    found |= static_cast<unsigned char>((byte == '\r') | (byte == '\n'));
  return found != 0;
}

}  // namespace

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

bool TextLines::passCrLfLine(std::size_t length) {
  if (next_ > text_.size() || text_.size() - next_ < length + 2) return false;
  const char* const line = text_.data() + next_;
  if (line[length] != '\r' || line[length + 1] != '\n' || holdsLineEnd({line, length})) {
    return false;
  }
  // A line end found before this one lies behind the new position, so the
  // next search looks for it afresh.
  next_ += length + 2;
  return true;
}

std::size_t appendOffset(std::string_view fileBytes) {
  const std::size_t windowStart =
      fileBytes.size() > kEndOfFileMarkWindow ? fileBytes.size() - kEndOfFileMarkWindow : 0;
  const std::size_t mark = fileBytes.find(kEndOfFileMark, windowStart);
  return mark == std::string_view::npos ? fileBytes.size() : mark;
}

}  // namespace callroll
