#include "support/board_files.h"

#include <vector>

namespace callroll::testkit {
namespace {

std::string textFile(std::vector<std::string> lines, const LineChanges& changes,
                     std::string_view lineEnd) {
  for (const auto& [number, text] : changes) {
    if (static_cast<std::size_t>(number) > lines.size()) lines.resize(number);
    lines[static_cast<std::size_t>(number) - 1] = text;
  }
  std::string file;
  for (const std::string& line : lines) file.append(line).append(lineEnd);
  return file;
}

}  // namespace

std::string configFile(const LineChanges& changes, std::string_view lineEnd) {
  return textFile({"Example Board", "DOOR.SYS", "CALLERS.ASC", "CALLERS.ANS", "", "10", "1", "1",
                   "0", "N", "1", "1", "Y", "N", "2", "", "N"},
                  changes, lineEnd);
}

std::string dropFile(const LineChanges& changes, std::string_view lineEnd) {
  std::vector<std::string> lines(52);
  lines[0] = "COM0:";
  lines[1] = "2400";
  lines[3] = "1";
  lines[4] = "2400";
  lines[9] = "ALICE BAKER";
  lines[10] = "SPRINGFIELD, IL";
  lines[14] = "20";
  lines[19] = "GR";
  lines[27] = "0";
  lines[28] = "0";
  return textFile(lines, changes, lineEnd);
}

}  // namespace callroll::testkit
