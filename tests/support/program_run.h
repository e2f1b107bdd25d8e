#pragma once

// Running the built program in a board directory, as a board runs a door.

#include <chrono>
#include <string>

namespace callroll::testing {

// A fresh directory under the system's temporary directory, removed with its
// contents when the object goes.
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
  bool exists(const std::string& name) const;

 private:
  std::string path_;
};

// The program under test: $CALLROLL_BINARY, set by the build.
std::string programPath();

struct ProgramResult {
  int exitStatus = -1;  // -1 when it did not exit by itself
  std::string output;   // everything written to standard output
};

// Runs the program in directory with standard input from /dev/null and
// standard output captured; kills it after limit.
ProgramResult runProgram(const std::string& directory,
                         std::chrono::seconds limit = std::chrono::seconds(20));

}  // namespace callroll::testing
