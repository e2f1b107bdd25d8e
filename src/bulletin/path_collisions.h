#pragma once

// Bulletin paths that name a file the run needs for something else: a
// plain bulletin written over "callroll.cfg" (a typo on line 3) or over the
// colour bulletin (lines 3 and 4 alike) loses the configuration or the list
// on every call. Such a configuration is one the run cannot use, and the
// sysop's check says so.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "config/run_config.h"

namespace callroll {

// A file by what it is to the sysop ("the error log \"CALLROLL.Err\"") and
// its path.
struct BoardFile {
  std::string what;
  std::string path;
};

struct PathCollision {
  std::string bulletin;  // "line 3, the plain bulletin \"...\""
  std::string other;     // what it names, as BoardFile::what
};

// Whether two paths name one file, links followed (FileReader::namesOneFile).
using NamesOneFile = std::function<bool(const std::string&, const std::string&)>;

// The first file that a bulletin path of config names besides its own: the
// configuration file, the drop file (line 2), the other bulletin, the
// damaged list's copy, or one of alsoNeeded (the error log, the list's lock
// file, a DOOR32.SYS). Empty paths name nothing.
std::optional<PathCollision> findPathCollision(const RunConfig& config,
                                               const std::vector<BoardFile>& alsoNeeded,
                                               const NamesOneFile& namesOneFile);

}  // namespace callroll
