#pragma once

// The content a ContentWriter makes, written to an open file as it is made,
// one buffer at a time: the file system's bulletins are never held whole.

#include "platform/file_system.h"

namespace callroll {

// 0, or the errno of the write that failed (ENOMEM when the content could
// not be made).
[[nodiscard]] int writeContents(int fd, const ContentWriter& writer);

}  // namespace callroll
