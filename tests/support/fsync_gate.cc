#include "support/fsync_gate.h"

#include <stdlib.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <thread>
#include <tuple>

namespace callroll::testkit {
namespace {

constexpr std::chrono::milliseconds kLookPause{1};

// What the journal tells of one file at a sync or a rename.
using FileState = std::tuple<std::string, std::string, std::string, std::string, std::string>;

std::string baseName(const std::string& path) {
  return std::filesystem::path(path).filename().string();
}

}  // namespace

ChildSetup FsyncGate::watch(ChildSetup setup, int holdAt) const {
  setup.withVariable("LD_PRELOAD", CALLROLL_FSYNC_GATE_LIBRARY)
      .withVariable("FSYNC_GATE", directory_.path());
  if (holdAt > 0) setup.withVariable("FSYNC_GATE_HOLD", std::to_string(holdAt));
  // The sanitizer build's runtime wants to be the first library loaded;
  // the gate comes before it, and interposes on nothing the runtime does.
  const char* sanitizer = getenv("ASAN_OPTIONS");
  setup.withVariable("ASAN_OPTIONS", std::string(sanitizer != nullptr ? sanitizer : "") +
                                         ":verify_asan_link_order=0");
  return setup;
}

ChildSetup FsyncGate::holdAtRename(ChildSetup setup, int holdAt) const {
  return watch(std::move(setup)).withVariable("FSYNC_GATE_HOLD_RENAME", std::to_string(holdAt));
}

bool FsyncGate::waitUntilHeld(ChildProcess& run, std::chrono::milliseconds limit) const {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!directory_.exists("held")) {
    if (!run.running() || std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kLookPause);
  }
  return true;
}

std::string FsyncGate::heldFile() const { return directory_.read("held"); }

void FsyncGate::release() const { directory_.write("release", ""); }

::testing::AssertionResult FsyncGate::everyRenameOntoWasSynced(
    const std::vector<std::string>& names) const {
  const std::set<std::string> watched(names.begin(), names.end());
  std::set<FileState> synced;
  std::set<std::string> renamedOnto;
  std::istringstream journal(directory_.read("journal"));
  for (std::string line; std::getline(journal, line);) {
    std::istringstream words(line);
    std::string call;
    FileState state;
    auto& [device, inode, size, seconds, nanoseconds] = state;
    words >> call >> device >> inode >> size >> seconds >> nanoseconds;
    if (call == "sync") {
      synced.insert(state);
      continue;
    }
    std::string from, to;
    words >> from >> to;
    if (call != "rename" || !watched.contains(baseName(to))) continue;
    if (!synced.contains(state)) {
      return ::testing::AssertionFailure()
             << from << " took the name " << to << " without being synced as it was:\n"
             << directory_.read("journal");
    }
    renamedOnto.insert(baseName(to));
  }
  if (renamedOnto != watched) {
    return ::testing::AssertionFailure() << "not every file was renamed into place:\n"
                                         << directory_.read("journal");
  }
  return ::testing::AssertionSuccess();
}

}  // namespace callroll::testkit
