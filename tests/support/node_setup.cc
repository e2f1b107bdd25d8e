/*
 * Writes the two files a run needs and fills a list by running the program once per made-up
 * caller, before putting the requested files in place.
 */
#include "support/node_setup.h"

#include <fstream>

#include "support/program_run.h"

namespace callroll::testkit {
namespace {

void writeFile(const std::string& path, const std::string& contents) {
  std::ofstream(path, std::ios::binary) << contents;
}

}  // namespace

void writeNode(const std::string& directory, const LineChanges& config, const LineChanges& drop) {
  writeFile(directory + "/callroll.cfg", configFile(config));
  writeFile(directory + "/DOOR.SYS", dropFile(drop));
}

bool fillList(const std::string& directory, int count, const LineChanges& config,
              const LineChanges& drop) {
  LineChanges quiet = config;
  // Set in a copy, so config itself still goes to the last writeNode unchanged.
  quiet[13] = "N";
  bool allEnded = true;
  for (int caller = 1; caller <= count; ++caller) {
    LineChanges kept = drop;
    kept[10] = "KEPT CALLER " + std::to_string(caller);
    writeNode(directory, quiet, kept);
    // The run stands left of &&, so a failed run is remembered but the later callers still get
    // theirs.
    allEnded = runProgram(directory).exitStatus == 0 && allEnded;
  }
  // The loop has overwritten both files; with count 0 this is the sole write.
  writeNode(directory, config, drop);
  return allEnded;
}

}  // namespace callroll::testkit
