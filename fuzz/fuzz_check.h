#pragma once

// What the fuzz targets share: a check that stops the run with a message (an
// assert that NDEBUG cannot remove), and the caller's line as the bulletin
// format lays it out, built here from the format and not by the composer.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "bulletin/caller_entry.h"

namespace callroll::fuzz {

// Aborts with the message when the property does not hold; libFuzzer then
// saves the input as a finding.
inline void check(bool holds, const char* property) {
  if (holds) return;
  std::fprintf(stderr, "fuzz check failed: %s\n", property);
  std::abort();
}

// The 73-byte body of a new entry: name, {179} " ", place, {179}, date,
// {179} " ", time, {179}, fifth column, {179} " ", sixth column.
inline std::string entryBody(const CallerEntry& entry) {
  return entry.name + "\xb3 " + entry.place + "\xb3" + entry.dateText + "\xb3 " + entry.timeText +
         "\xb3" + entry.column1Text + "\xb3 " + entry.column2Text;
}

// A caller whose line is already at its final widths.
inline CallerEntry sampleEntry() {
  return {"FUZZ CALLER             ",
          "ANYWHERE, XX       ",
          " Jan. 5",
          " 9:05p",
          " 2400",
          "  1 ",
          "Baud",
          "Node"};
}

inline std::string_view bytesOf(const unsigned char* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace callroll::fuzz
