#include "bulletin/path_collisions.h"

#include <array>
#include <string_view>

#include "bulletin/list_start_over.h"
#include "config/config_reader.h"

namespace callroll {
namespace {

struct BoardFile {
  std::string_view what;  // what the file is to the sysop; its path follows in quotes
  const std::string* path;
  bool bulletin = false;
  std::string identity = {};  // empty for an empty path, which names nothing
};

// Made only for the collision found: every call looks, few ever find one.
std::string described(const BoardFile& file) {
  std::string description(file.what);
  description += " \"";
  description += *file.path;
  description += '"';
  return description;
}

// A collision is looked for this many times before it stands: a node that
// replaces a bulletin meanwhile frees an inode number that the next file
// made may take, so two files looked up one after the other can show one
// number for a moment. A real collision is there every time.
constexpr int kLooks = 3;

std::optional<PathCollision> lookForPathCollision(const RunConfig& config,
                                                  const OtherRunFiles& others,
                                                  const FileIdentityOf& identityOf) {
  static const std::string configFile(kConfigFileName);
  const std::string damagedCopy = damagedCopyPath(config);
  const std::string noPath;
  std::array<BoardFile, 8> files = {{
      {"line 3, the plain bulletin", &config.plainBulletinPath, true},
      {"the configuration file", &configFile},
      {"line 2, the drop file", &config.dropFilePath},
      {"line 4, the colour bulletin", &config.colourBulletinPath, true},
      {"the damaged list's copy", &damagedCopy},
      {"the error log", &others.errorLog},
      {"the list's lock file", &others.listLockFile},
      {"DOOR32.SYS", others.door32Path ? &*others.door32Path : &noPath},
  }};
  for (BoardFile& file : files) {
    if (!file.path->empty()) file.identity = identityOf(*file.path);
  }
  for (const BoardFile& bulletin : files) {
    if (!bulletin.bulletin || bulletin.identity.empty()) continue;
    for (const BoardFile& other : files) {
      if (&other == &bulletin || other.identity.empty()) continue;
      // The two bulletins met once, named by the plain one.
      if (other.bulletin && &bulletin != &files.front()) continue;
      if (bulletin.identity == other.identity) {
        return PathCollision{described(bulletin), described(other)};
      }
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<PathCollision> findPathCollision(const RunConfig& config, const OtherRunFiles& others,
                                               const FileIdentityOf& identityOf) {
  std::optional<PathCollision> found;
  for (int look = 0; look < kLooks; ++look) {
    found = lookForPathCollision(config, others, identityOf);
    if (!found) break;
  }
  return found;
}

}  // namespace callroll
