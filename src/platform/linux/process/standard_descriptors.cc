#include "platform/linux/process/standard_descriptors.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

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

}  // namespace callroll
