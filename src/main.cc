// The door's entry: the Linux platform handed to one run. Takes no arguments
// and always exits with status 0.

#include "platform/linux/linux_platform.h"
#include "platform/linux/signals.h"
#include "platform/linux/standard_descriptors.h"
#include "run/run_caller_list.h"

int main() {
  callroll::openClosedStandardDescriptors();
  callroll::installSignalHandlers();
  callroll::LinuxPlatform system;
  callroll::runCallerList(system.platform());
  return 0;
}
