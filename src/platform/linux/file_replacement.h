#pragma once

// A bulletin replaced as one step: the new content goes to a temporary file
// beside the file that the path's links lead to, is flushed and renamed over
// it; a device or FIFO is written in place.

#include <memory>
#include <string>

#include "platform/file_system.h"
#include "platform/linux/checked_commit.h"
#include "platform/linux/file_version.h"

namespace callroll {

// 0, kNewerInPlace or the errno that left the old file in place; a failure
// is the file *failedPath's.
[[nodiscard]] int replaceFileAt(const std::string& path, const ContentWriter& contents,
                                const Precondition* precondition,
                                std::unique_ptr<LinuxFileVersion>* written,
                                std::string* failedPath);

}  // namespace callroll
