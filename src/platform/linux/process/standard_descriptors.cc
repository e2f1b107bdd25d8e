#include "platform/linux/process/standard_descriptors.h"

// System calls: poll (one look at all three), fcntl F_GETFD where poll is
// refused, open of /dev/null, and fstat for what each descriptor is.

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>

namespace callroll {

void openClosedStandardDescriptors() {
  // One look at all three: poll marks a closed descriptor POLLNVAL.
  pollfd descriptors[] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
  int answer;
  do {
    answer = ::poll(descriptors, 3, 0);
  } while (answer < 0 && errno == EINTR);
  const bool looked = answer >= 0;
  for (const pollfd& descriptor : descriptors) {
    const bool closed =
        looked ? (descriptor.revents & POLLNVAL) != 0 : ::fcntl(descriptor.fd, F_GETFD) == -1;
    // open() takes the lowest free number, which is this one: the lower
    // ones are open by now.
    if (closed) ::open("/dev/null", descriptor.fd == 0 ? O_RDONLY : O_WRONLY);
  }
}

bool standardDescriptorCouldStall() {
  // The memory devices' major number (/dev/null, /dev/zero, /dev/full, ...).
  constexpr unsigned kMemoryDevices = 1;
  for (int fd : {STDIN_FILENO, STDOUT_FILENO}) {
    struct stat status {};
    if (::fstat(fd, &status) != 0) return true;
    const bool memoryDevice = S_ISCHR(status.st_mode) && major(status.st_rdev) == kMemoryDevices;
    if (!S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode) && !memoryDevice) return true;
  }
  return false;
}

}  // namespace callroll
