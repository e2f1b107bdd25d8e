#pragma once

// The error log's lines: each in one write, so that the lines of nodes that
// write at once never interleave, with the end-of-file-mark rule.

#include <string>
#include <string_view>

namespace callroll {

// Adds line to the log at path, creating it when missing, in one write:
// under the log's lock, over the first end-of-file mark in the last
// kEndOfFileMarkWindow bytes (core/text_lines.h); without the lock in time,
// at the end. A line that could not all be written (a full disk, the
// file-size limit) is taken off again: the log holds whole lines. 0, or the
// errno.
[[nodiscard]] int appendToLog(const std::string& path, std::string_view line);

}  // namespace callroll
