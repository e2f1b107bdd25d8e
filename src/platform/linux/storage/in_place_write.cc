#include "platform/linux/storage/in_place_write.h"

#include <fcntl.h>

#include <cerrno>

#include "platform/linux/process/file_descriptor.h"
#include "platform/linux/process/signals.h"
#include "platform/linux/storage/file_sink.h"

namespace callroll {
namespace {

// The blocking writes that follow an open without blocking.
[[nodiscard]] int clearNonBlocking(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return errno;
  return 0;
}

// Devices and FIFOs take the bytes where they are: there is no file to swap.
// O_NONBLOCK keeps the open from waiting for a FIFO's reader forever. The
// path's links were followed already, each judged: O_NOFOLLOW keeps a link
// put at the name since from being followed unjudged.
[[nodiscard]] int writeInPlace(const std::string& path, const ContentWriter& contents) {
  installSignalHandlers();  // a FIFO's or a device's writes may stall
  FileDescriptor file(openDescriptor(path, O_WRONLY | O_NONBLOCK | O_NOFOLLOW));
  if (!file.valid()) return errno;
  if (int error = clearNonBlocking(file.get())) return error;
  if (int error = writeContents(file.get(), contents)) return error;
  return file.close();
}

}  // namespace

[[nodiscard]] int writeInPlaceChecked(const std::string& path, const ContentWriter& contents,
                                      const Precondition* precondition,
                                      std::unique_ptr<LinuxFileVersion>* written) {
  const int error = commitChecked(precondition, [&] { return writeInPlace(path, contents); });
  if (error != 0 || precondition == nullptr) return error;
  return openVersion(path, written);
}

}  // namespace callroll
