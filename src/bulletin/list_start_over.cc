#include "bulletin/list_start_over.h"

#include "core/run_failure.h"

namespace callroll {

bool startsListOver(int failureNumber) {
  return failureNumber == kFileNotFound || failureNumber == kPathNotFound ||
         failureNumber == kIllegalFunctionCall || failureNumber == kInputPastEndOfFile;
}

std::string damagedCopyPath(const RunConfig& config) {
  return config.colourBulletinPath + ".damaged";
}

}  // namespace callroll
