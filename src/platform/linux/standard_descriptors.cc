#include "platform/linux/standard_descriptors.h"

#include <fcntl.h>
#include <unistd.h>

namespace callroll {

void openClosedStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) == -1) {
      // open() takes the lowest free number, which is this one.
      open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    }
  }
}

}  // namespace callroll
