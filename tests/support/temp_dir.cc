/*
 * Creates a uniquely named directory under the system's temporary path and deletes the whole tree
 * when the object goes.
 */
#include "support/temp_dir.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace callroll::testkit {

namespace fs = std::filesystem;

ScopedTempDir::ScopedTempDir() {
  std::string pattern = (fs::temp_directory_path() / "callroll-XXXXXX").string();
  // mkdtemp replaces the six X characters in place, so pattern holds the real name only after this
  // call.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

ScopedTempDir::~ScopedTempDir() {
  // The overload with an error code is used so that a failed removal does not throw out of the
  // destructor.
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

void ScopedTempDir::write(const std::string& name, const std::string& contents) const {
  std::ofstream(file(name), std::ios::binary) << contents;
}

// A file that cannot be opened reads as an empty string; use exists to tell it from an empty file.
std::string ScopedTempDir::read(const std::string& name) const {
  std::ifstream in(file(name), std::ios::binary);
  std::ostringstream contents;
  contents << in.rdbuf();
  return contents.str();
}

bool ScopedTempDir::exists(const std::string& name) const {
  // symlink_status looks at the link itself and not at its target.
  return fs::exists(fs::symlink_status(file(name)));
}

std::vector<std::string> ScopedTempDir::names(const std::string& below) const {
  std::vector<std::string> names;
  // Lists one level without descending, and throws if the directory cannot be opened.
  for (const auto& entry : fs::directory_iterator(below.empty() ? path_ : file(below))) {
    names.push_back(entry.path().filename());
  }
  // Directory order is unspecified, so sorting makes the result comparable in tests.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace callroll::testkit
