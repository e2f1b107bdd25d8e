#pragma once

// A regular file's replacement whose temporary is filled, and its writing
// back begun, well before it is put in place, so that its way to the disk
// overlaps other work. Until then the temporary's lock marks it as under
// way, so no sweep takes it; dropped, it is removed, and a killed run's is
// left to the sweep like any other.
//
// System calls: those of file_replacement.h, and sync_file_range to begin
// the write-back.

#include <memory>
#include <string>

#include "platform/file_system.h"

namespace callroll {

// FileSystem::prepareReplacementWith on Linux: a failure number, or kOk
// with *prepared null for a device or FIFO (written in place when its time
// comes).
[[nodiscard]] int prepareReplacementAt(const std::string& path, const ContentWriter& contents,
                                       std::unique_ptr<PreparedReplacement>* prepared);

}  // namespace callroll
