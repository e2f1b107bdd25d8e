#include "platform/linux/storage/file_sink.h"

#include <cerrno>
#include <cstddef>
#include <new>
#include <string_view>

#include "platform/linux/process/file_descriptor.h"

namespace callroll {
namespace {

// Writes of this size cost least here: bench/minimal_door.c was timed with
// buffers from 4 KiB to whole files (docs/performance.md).
constexpr std::size_t kWriteBufferSize = 64 * 1024;

// Hands the bytes on to a file in writes of one buffer's size; after the
// first write that fails, the rest is dropped and the failure kept.
class FileSink final : public ByteSink {
 public:
  explicit FileSink(int fd) : ByteSink(buffer_, sizeof buffer_), fd_(fd) {}
  int error() const { return error_; }

 private:
  void drain(std::string_view bytes) override {
    if (error_ == 0) error_ = writeAll(fd_, bytes);
  }

  int fd_;
  int error_ = 0;
  char buffer_[kWriteBufferSize];
};

}  // namespace

[[nodiscard]] int writeContents(int fd, const ContentWriter& writer) {
  FileSink sink(fd);
  try {
    writer(sink);
  } catch (const std::bad_alloc&) {
    return ENOMEM;
  }
  sink.flush();
  return sink.error();
}

}  // namespace callroll
