#include "platform/linux/linux_platform.h"

namespace callroll {

LinuxPlatform::LinuxPlatform()
    : port_(".", 0, 1, [this] { console_.silence(); }),
      waiter_([this] { return console_.keyboardPollFd(); }, [this] { return port_.pollFd(); }),
      platform_{files_, console_, clock_, speaker_, port_, waiter_} {}

}  // namespace callroll
