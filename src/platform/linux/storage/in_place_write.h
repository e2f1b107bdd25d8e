#pragma once

// Devices and FIFOs behind a bulletin's path: there is no file to swap, so
// the bytes are written where they are.

#include <memory>
#include <string>

#include "platform/file_system.h"
#include "platform/linux/storage/checked_commit.h"
#include "platform/linux/storage/file_version.h"

namespace callroll {

// Writes a device or FIFO in place once the precondition holds; its version
// afterwards is the one the device has.
[[nodiscard]] int writeInPlaceChecked(const std::string& path, const ContentWriter& contents,
                                      const Precondition* precondition,
                                      std::unique_ptr<LinuxFileVersion>* written);

}  // namespace callroll
