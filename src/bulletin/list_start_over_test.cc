#include "bulletin/list_start_over.h"

#include <gtest/gtest.h>

#include "core/run_failure.h"

namespace callroll {
namespace {

TEST(StartsListOverTest, OnlyAMissingOrDamagedListIsStartedOver) {
  for (int missingOrDamaged :
       {kFileNotFound, kPathNotFound, kIllegalFunctionCall, kInputPastEndOfFile}) {
    EXPECT_TRUE(startsListOver(missingOrDamaged)) << missingOrDamaged;
  }
  for (int unreadableNow : {kDeviceIoError, kTooManyFiles, kPermissionDenied, kPathFileAccessError,
                            kOutOfMemory, kBadFileName}) {
    EXPECT_FALSE(startsListOver(unreadableNow)) << unreadableNow;
  }
}

}  // namespace
}  // namespace callroll
