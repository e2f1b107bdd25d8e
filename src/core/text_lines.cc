#include "core/text_lines.h"

#include <algorithm>
#include <cstdint>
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

constexpr std::size_t kMarkBlock = 16;

// Marks each place of a block that holds a CR or an LF with all bits set: a
// loop of fixed length without early exit, which the compiler makes a few
// vector comparisons (whose results are such marks).
void markLineEnds(const char* block, unsigned char (&marks)[kMarkBlock]) {
  constexpr unsigned char kMark = 0xff;
  for (std::size_t place = 0; place < kMarkBlock; ++place) {
    marks[place] |= ((block[place] == '\r') | (block[place] == '\n')) ? kMark : 0;
  }
}

// Whether bytes hold a CR or an LF: both looked for at once, a block at a
// time, the last block ending with the bytes (overlapping the one before).
bool holdsLineEnd(std::string_view bytes) {
  if (bytes.size() < kMarkBlock) return bytes.find_first_of("\r\n") != std::string_view::npos;
  unsigned char marks[kMarkBlock] = {};
  for (std::size_t at = 0; at + kMarkBlock <= bytes.size(); at += kMarkBlock) {
    markLineEnds(bytes.data() + at, marks);
  }
  markLineEnds(bytes.data() + bytes.size() - kMarkBlock, marks);
  std::uint64_t low = 0;
  std::uint64_t high = 0;
  std::memcpy(&low, marks, sizeof low);
  std::memcpy(&high, marks + sizeof low, sizeof high);
  return (low | high) != 0;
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

void TextLines::rewind(std::size_t offset) {
  next_ = offset;
  nextCr_ = kUnknown;
  nextLf_ = kUnknown;
}

std::size_t appendOffset(std::string_view fileBytes) {
  const std::size_t windowStart =
      fileBytes.size() > kEndOfFileMarkWindow ? fileBytes.size() - kEndOfFileMarkWindow : 0;
  const std::size_t mark = fileBytes.find(kEndOfFileMark, windowStart);
  return mark == std::string_view::npos ? fileBytes.size() : mark;
}

}  // namespace callroll
