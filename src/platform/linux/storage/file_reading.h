#pragma once

// Reading a file that is open, whole or not at all.

#include <sys/stat.h>

#include <cstddef>
#include <string>

namespace callroll {

// Reads the file open at fd without blocking, whose fstat is status (a
// zeroed one when unknown). A FIFO, terminal or device that has not ended
// within the read's time limit fails as a file that cannot be read (57):
// every input is whole or nothing, since a cut configuration or drop file
// could change who is listed or hidden, and a cut colour bulletin would
// pass for a short list and lose the rest.
[[nodiscard]] int readOpenFile(const std::string& path, int fd, const struct stat& status,
                               std::size_t limit, std::string* contents);

}  // namespace callroll
