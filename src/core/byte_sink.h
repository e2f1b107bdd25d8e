#pragma once

// A destination for bytes made in many small parts, such as a bulletin
// composed line by line: the parts gather in a buffer of fixed size that is
// handed on whenever it fills, so that a large output is never held whole.

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace callroll {

class ByteSink {
 public:
  ByteSink(const ByteSink&) = delete;
  ByteSink& operator=(const ByteSink&) = delete;

  void append(std::string_view bytes) {
    // The common case, a part that fits, is one copy of a length known only
    // at run time, which the compiler leaves to memcpy.
    if (bytes.size() <= capacity_ - used_) {
      copyIn(bytes);
    } else {
      appendPastTheBuffer(bytes);
    }
  }

  // The parts one after the other; the room for all is asked for once, and
  // the bytes go in through a pointer of their own: a store through a char
  // pointer may alias the sink's fields, which would have them read again
  // after each part.
  template <typename... Parts>
  void appendParts(const Parts&... parts) {
    const std::size_t size = (std::string_view(parts).size() + ...);
    if (size <= capacity_ - used_) {
      char* at = buffer_ + used_;
      ((at = copyTo(at, std::string_view(parts))), ...);
      used_ += size;
    } else {
      (append(std::string_view(parts)), ...);
    }
  }

  // Hands on what the buffer holds.
  void flush();

 protected:
  // buffer must outlive the sink; capacity is at least 1.
  ByteSink(char* buffer, std::size_t capacity) : buffer_(buffer), capacity_(capacity) {}
  ~ByteSink() = default;

  // Takes bytes in the order they were appended: a full buffer, the rest of
  // it at a flush, or a large part straight from where it lies.
  virtual void drain(std::string_view bytes) = 0;

 private:
  void appendPastTheBuffer(std::string_view bytes);
  // An empty view may have no bytes at all (a default one's data() is
  // null), which memcpy must not be given.
  void copyIn(std::string_view bytes) {
    if (!bytes.empty()) std::memcpy(buffer_ + used_, bytes.data(), bytes.size());
    used_ += bytes.size();
  }
  static char* copyTo(char* at, std::string_view bytes) {
    if (!bytes.empty()) std::memcpy(at, bytes.data(), bytes.size());
    return at + bytes.size();
  }

  char* buffer_;
  std::size_t capacity_;
  std::size_t used_ = 0;
};

// Gathers everything appended in one string.
class StringSink final : public ByteSink {
 public:
  StringSink() : ByteSink(buffer_, sizeof buffer_) {}
  // Everything appended so far; the sink is empty afterwards.
  std::string take();

 private:
  void drain(std::string_view bytes) override { text_.append(bytes); }

  char buffer_[4096];
  std::string text_;
};

}  // namespace callroll
