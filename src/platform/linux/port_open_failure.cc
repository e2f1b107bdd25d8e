/*
 * Turns a failed open into what the report needs: a failure number, the device with its link's
 * end, and the reason in words. The errno picks both the number and the reason.
 */
#include "platform/linux/port_open_failure.h"

#include <cerrno>

#include "core/run_failure.h"
#include "platform/linux/errno_mapping.h"
#include "platform/linux/symbolic_links.h"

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
  // Only a link that was followed and led elsewhere adds its end, as in "COM1 -> /dev/ttyS0";
  // otherwise the port name stands alone.
  if (LinkTarget target; followLinks(devicePath, &target) == 0 && target.path != devicePath) {
    device += " -> " + target.path;
  }
  // Zero is no errno to map, so a device that is no terminal gets a fixed number.
  const int number =
      error == 0 ? kDeviceIoError : failureNumberForErrno(error, devicePath, FileAccess::Read);
  return {number, device, reasonFor(error)};
}

}  // namespace callroll
