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
  bool bulletin = false;
  std::string identity = {};  // empty for an empty path, which names nothing
};

}  // namespace

std::optional<PathCollision> findPathCollision(const RunConfig& config, const OtherRunFiles& others,
                                               const FileIdentityOf& identityOf) {
  std::vector<BoardFile> files = {
      {"line 3, the plain bulletin " + inQuotes(config.plainBulletinPath), config.plainBulletinPath,
       true},
      {"the configuration file " + inQuotes(std::string(kConfigFileName)),
       std::string(kConfigFileName)},
      {"line 2, the drop file " + inQuotes(config.dropFilePath), config.dropFilePath},
      {"line 4, the colour bulletin " + inQuotes(config.colourBulletinPath),
       config.colourBulletinPath, true},
      {"the damaged list's copy " + inQuotes(damagedCopyPath(config)), damagedCopyPath(config)},
      {"the error log " + inQuotes(others.errorLog), others.errorLog},
      {"the list's lock file " + inQuotes(others.listLockFile), others.listLockFile}};
  if (others.door32Path) {
    files.push_back({"DOOR32.SYS " + inQuotes(*others.door32Path), *others.door32Path});
  }
  for (BoardFile& file : files) {
    if (!file.path.empty()) file.identity = identityOf(file.path);
  }
  for (const BoardFile& bulletin : files) {
    if (!bulletin.bulletin || bulletin.identity.empty()) continue;
    for (const BoardFile& other : files) {
      if (&other == &bulletin || other.identity.empty()) continue;
      // The two bulletins met once, named by the plain one.
      if (other.bulletin && &bulletin != &files.front()) continue;
      if (bulletin.identity == other.identity) return PathCollision{bulletin.what, other.what};
    }
  }
  return std::nullopt;
}

}  // namespace callroll
