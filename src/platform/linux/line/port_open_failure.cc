#include "platform/linux/line/port_open_failure.h"

#include <unistd.h>

#include <cerrno>
#include <climits>

#include "core/run_failure.h"

namespace callroll {
namespace {

// The reasons in words of the program's own, not the C library's, whose
// messages follow the locale.
std::string reasonFor(int error) {
  switch (error) {
    case 0:
      return "it is no terminal";
    case ENOENT:
      return "it does not exist (unplugged, or a bridge's line closed)";
    case ENXIO:
    case ENODEV:
      return "no device answers at it (unplugged?)";
    case EACCES:
    case EPERM:
      return "this user may not read and write it";
    case EBUSY:
      return "it is in use";
    case EISDIR:
      return "it is a directory, no terminal";
    default:
      return "it cannot be opened (errno " + std::to_string(error) + ")";
  }
}

}  // namespace

PortOpenFailure portOpenFailure(const std::string& devicePath, int portNumber, int error) {
  std::string device = "COM" + std::to_string(portNumber);
  char target[PATH_MAX];
  if (const ssize_t length = ::readlink(devicePath.c_str(), target, sizeof target);
      length > 0 && static_cast<std::size_t>(length) < sizeof target) {
    device += " -> " + std::string(target, static_cast<std::size_t>(length));
  }
  return {kDeviceIoError, device, reasonFor(error)};
}

}  // namespace callroll
