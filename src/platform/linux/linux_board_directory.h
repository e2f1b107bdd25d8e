#pragma once

// The board directory as a sysop's check sees it on Linux: the current
// directory's files and port links, looked at and never touched.

#include <string>
#include <utility>

#include "platform/board_directory.h"

namespace callroll {

class LinuxBoardDirectory : public BoardDirectory {
 public:
  // linkDirectory holds the "COM<n>" files; paths are taken as given.
  explicit LinuxBoardDirectory(std::string linkDirectory = ".")
      : linkDirectory_(std::move(linkDirectory)) {}

  WriteAccess replaceAccess(const std::string& path) override;
  WriteAccess appendAccess(const std::string& path) override;
  PortLink portLink(int port) override;
  bool localeSpeaksUtf8() override;

 private:
  std::string linkDirectory_;
};

}  // namespace callroll
