#pragma once

// A board directory with set answers, recording what the check looked at.

#include <map>
#include <string>
#include <vector>

#include "platform/board_directory.h"

namespace callroll::testkit {

class FakeBoardDirectory : public BoardDirectory {
 public:
  WriteAccess replaceAccess(const std::string& path) override {
    looked.push_back("replace " + path);
    const auto found = access.find(path);
    return found == access.end() ? WriteAccess::Possible : found->second;
  }
  WriteAccess appendAccess(const std::string& path) override {
    looked.push_back("append " + path);
    const auto found = access.find(path);
    return found == access.end() ? WriteAccess::Possible : found->second;
  }
  PortLink portLink(int port) override {
    const auto found = links.find(port);
    return found == links.end() ? PortLink::Absent : found->second;
  }
  bool localeSpeaksUtf8() override { return utf8Locale; }

  std::map<std::string, WriteAccess> access;  // Possible where not set
  std::map<int, PortLink> links;              // Absent where not set
  bool utf8Locale = false;
  std::vector<std::string> looked;  // "replace PATH", "append PATH"
};

}  // namespace callroll::testkit
