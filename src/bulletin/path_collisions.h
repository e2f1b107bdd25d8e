#pragma once

// Bulletin paths that name a file the run needs for something else: a
// plain bulletin written over "callroll.cfg" (a typo on line 3) or over the
// colour bulletin (lines 3 and 4 alike) loses the configuration or the list
// on every call. Such a configuration is one the run cannot use, and the
// sysop's check says so.

#include <functional>
#include <optional>
#include <string>

#include "config/run_config.h"

namespace callroll {

// The run's files that the configuration does not name.
struct OtherRunFiles {
  std::string errorLog;
  std::string listLockFile;
  std::optional<std::string> door32Path;  // where the command line names one
};

// Each by what it is to the sysop and its path: "line 3, the plain bulletin
// \"callroll.cfg\"" and "the configuration file \"callroll.cfg\"".
struct PathCollision {
  std::string bulletin;
  std::string other;
};

// The identity of the file a path names, links followed: equal for two paths
// exactly when they name one file (FileReader::fileIdentity).
using FileIdentityOf = std::function<std::string(const std::string&)>;

// The first file that a bulletin path of config names besides its own: the
// configuration file, the drop file (line 2), the other bulletin, the
// damaged list's copy, or one of others. Empty paths name nothing. Each
// path's identity is looked up once a look, and a collision stands only
// when each of a few looks finds one (other nodes' replacements reuse inode
// numbers).
std::optional<PathCollision> findPathCollision(const RunConfig& config, const OtherRunFiles& others,
                                               const FileIdentityOf& identityOf);

}  // namespace callroll
