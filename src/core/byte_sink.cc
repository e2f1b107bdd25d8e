#include "core/byte_sink.h"

#include <utility>

namespace callroll {

void ByteSink::flush() {
  if (used_ == 0) return;
  const std::size_t used = std::exchange(used_, 0);
  drain(std::string_view(buffer_, used));
}

// Fills the buffer and hands it on; a part that would fill the buffer again
// is handed on from where it lies instead of being copied.
void ByteSink::appendPastTheBuffer(std::string_view bytes) {
  const std::size_t room = capacity_ - used_;
  std::memcpy(buffer_ + used_, bytes.data(), room);
  used_ = capacity_;
  bytes.remove_prefix(room);
  flush();
  if (bytes.size() >= capacity_) {
    drain(bytes);
  } else {
    std::memcpy(buffer_, bytes.data(), bytes.size());
    used_ = bytes.size();
  }
}

std::string StringSink::take() {
  flush();
  return std::exchange(text_, std::string());
}

}  // namespace callroll
