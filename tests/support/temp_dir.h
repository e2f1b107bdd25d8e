#pragma once

// A fresh directory for a test, removed with everything in it at the end.

#include <string>
#include <vector>

namespace callroll::testkit {

class ScopedTempDir {
 public:
  ScopedTempDir();
  ~ScopedTempDir();
  ScopedTempDir(const ScopedTempDir&) = delete;
  ScopedTempDir& operator=(const ScopedTempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  void write(const std::string& name, const std::string& contents) const;
  std::string read(const std::string& name) const;
  // True for anything of that name, a dangling link included.
  bool exists(const std::string& name) const;
  // The names in the directory (or in one below it), sorted.
  std::vector<std::string> names(const std::string& below = "") const;

 private:
  std::string path_;
};

}  // namespace callroll::testkit
