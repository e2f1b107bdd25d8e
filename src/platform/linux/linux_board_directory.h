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
  // users is the system's user file, for the names of owners.
  explicit LinuxBoardDirectory(std::string linkDirectory = ".",
                               std::string ttyDrivers = "/proc/tty/drivers",
                               std::string groups = "/etc/group", std::string users = "/etc/passwd")
      : linkDirectory_(std::move(linkDirectory)),
        ttyDrivers_(std::move(ttyDrivers)),
        groups_(std::move(groups)),
        users_(std::move(users)) {}

  WriteAccess replaceAccess(const std::string& path) override;
  WriteAccess appendAccess(const std::string& path) override;
  std::string linkTarget(const std::string& path) override;
  RefusedLink refusedLink(const std::string& path) override;
  std::string kindAtName(const std::string& path) override;
  unsigned nameCount(const std::string& path) override;
  std::string otherCaseName(const std::string& path) override;
  PortLook port(int number) override;
  LocaleLook locale() override;
  // The real user, as access() answers for it.
  UserLook user() override;
  OpenLook openLook(const std::string& path) override;

 private:
  std::string linkDirectory_;
  std::string ttyDrivers_;
  std::string groups_;
  std::string users_;

  std::string userName(unsigned uid) const;
};

// True when the device numbers fall in a terminal driver's range of the
// kernel's table (/proc/tty/drivers: name, node, major, minor or first-last,
// type on each line).
bool terminalDriverListed(std::string_view ttyDrivers, unsigned major, unsigned minor);

// The name of the group with that number in a group file ("name:x:gid:..."),
// or "group <gid>" when it holds none; and the same of a user in a user
// file, "user <uid>" when it holds none.
std::string groupName(std::string_view groups, unsigned gid);
std::string userName(std::string_view users, unsigned uid);

}  // namespace callroll
