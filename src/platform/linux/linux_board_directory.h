#pragma once

// The board directory as a sysop's check sees it on Linux: the current
// directory's files and port links, looked at and never touched.

#include <string>
#include <string_view>
#include <utility>

#include "platform/board_directory.h"

namespace callroll {

class LinuxBoardDirectory : public BoardDirectory {
 public:
  // linkDirectory holds the "COM<n>" files; paths are taken as given.
  // ttyDrivers and groups are the kernel's table of terminal devices and
  // the system's group file, read for a port link's judgement.
  explicit LinuxBoardDirectory(std::string linkDirectory = ".",
                               std::string ttyDrivers = "/proc/tty/drivers",
                               std::string groups = "/etc/group")
      : linkDirectory_(std::move(linkDirectory)),
        ttyDrivers_(std::move(ttyDrivers)),
        groups_(std::move(groups)) {}

  WriteAccess replaceAccess(const std::string& path) override;
  WriteAccess appendAccess(const std::string& path) override;
  std::string linkTarget(const std::string& path) override;
  RefusedLink refusedLink(const std::string& path) override;
  std::string kindAtName(const std::string& path) override;
  unsigned nameCount(const std::string& path) override;
  std::string otherCaseName(const std::string& path) override;
  PortLook port(int number) override;
  LocaleLook locale() override;

 private:
  std::string linkDirectory_;
  std::string ttyDrivers_;
  std::string groups_;
};

// True when the device numbers fall in a terminal driver's range of the
// kernel's table (/proc/tty/drivers: name, node, major, minor or first-last,
// type on each line).
bool terminalDriverListed(std::string_view ttyDrivers, unsigned major, unsigned minor);

// The name of the group with that number in a group file ("name:x:gid:..."),
// or "group <gid>" when it holds none.
std::string groupName(std::string_view groups, unsigned gid);

}  // namespace callroll
