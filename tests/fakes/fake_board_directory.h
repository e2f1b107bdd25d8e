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
  std::string linkTarget(const std::string& path) override { return valueOr(targets, path, {}); }
  RefusedLink refusedLink(const std::string& path) override {
    return valueOr(refusedLinks, path, RefusedLink{});
  }
  std::string kindAtName(const std::string& path) override { return valueOr(kinds, path, {}); }
  unsigned nameCount(const std::string& path) override { return valueOr(names, path, 1U); }
  std::string otherCaseName(const std::string& path) override {
    return valueOr(otherCase, path, {});
  }
  PortLook port(int number) override { return valueOr(ports, number, PortLook{}); }
  LocaleLook locale() override { return localeLook; }
  UserLook user() override { return userLook; }
  OpenLook openLook(const std::string& path) override { return valueOr(opens, path, OpenLook{}); }

  std::map<std::string, WriteAccess> access;        // Possible where not set
  std::map<std::string, std::string> targets;       // no link where not set
  std::map<std::string, RefusedLink> refusedLinks;  // every link followed where not set
  std::map<std::string, std::string> kinds;         // a regular file or nothing where not set
  std::map<std::string, unsigned> names;            // one name where not set
  std::map<std::string, std::string> otherCase;     // none where not set
  std::map<int, PortLook> ports;                    // Absent where not set
  LocaleLook localeLook{"C", true, false};
  UserLook userLook{"bbs", false, ""};
  std::map<std::string, OpenLook> opens;  // not there where not set
  std::vector<std::string> looked;        // "replace PATH", "append PATH"

 private:
  template <typename Key, typename Value>
  static Value valueOr(const std::map<Key, Value>& map, const Key& key, Value otherwise) {
    const auto found = map.find(key);
    return found == map.end() ? otherwise : found->second;
  }
};

}  // namespace callroll::testkit
