#include "bulletin/path_collisions.h"

#include <vector>

#include "bulletin/list_start_over.h"
#include "config/config_reader.h"

namespace callroll {
namespace {

std::string inQuotes(const std::string& path) { return "\"" + path + "\""; }

struct BoardFile {
  std::string what;
  std::string path;
};

}  // namespace

std::optional<PathCollision> findPathCollision(const RunConfig& config, const OtherRunFiles& others,
                                               const NamesOneFile& namesOneFile) {
  const BoardFile plain{"line 3, the plain bulletin " + inQuotes(config.plainBulletinPath),
                        config.plainBulletinPath};
  const BoardFile colour{"line 4, the colour bulletin " + inQuotes(config.colourBulletinPath),
                         config.colourBulletinPath};
  std::vector<BoardFile> needed = {
      {"the configuration file " + inQuotes(std::string(kConfigFileName)),
       std::string(kConfigFileName)},
      {"line 2, the drop file " + inQuotes(config.dropFilePath), config.dropFilePath},
      colour,
      {"the damaged list's copy " + inQuotes(damagedCopyPath(config)), damagedCopyPath(config)},
      {"the error log " + inQuotes(others.errorLog), others.errorLog},
      {"the list's lock file " + inQuotes(others.listLockFile), others.listLockFile}};
  if (others.door32Path) {
    needed.push_back({"DOOR32.SYS " + inQuotes(*others.door32Path), *others.door32Path});
  }
  for (const BoardFile& bulletin : {plain, colour}) {
    if (bulletin.path.empty()) continue;
    for (const BoardFile& other : needed) {
      if (other.path.empty() || other.what == bulletin.what) continue;
      if (namesOneFile(bulletin.path, other.path)) return PathCollision{bulletin.what, other.what};
    }
  }
  return std::nullopt;
}

}  // namespace callroll
