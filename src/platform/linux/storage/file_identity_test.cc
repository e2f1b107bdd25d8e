/*
 * Fills one temporary directory with files, a subdirectory, symbolic links and a hard link, then
 * checks for pairs of paths into it whether their identities match.
 */
#include "platform/linux/storage/file_identity.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/temp_dir.h"

namespace callroll {
namespace {

namespace fs = std::filesystem;
using testkit::ScopedTempDir;

TEST(FileIdentity, PathsThatLeadToOneFileAndPathsThatDoNot) {
  const ScopedTempDir dir;
  dir.write("callroll.cfg", "config");
  dir.write("CALLERS.ASC", "plain");
  fs::create_directory(dir.file("bulletins"));
  fs::create_symlink("callroll.cfg", dir.file("typo.asc"));
  // bulletins/NEW.ANS is never created, so this link dangles and its identity comes from the
  // bulletins directory and the name NEW.ANS.
  fs::create_symlink("bulletins/NEW.ANS", dir.file("web.ans"));
  fs::create_directory_symlink("bulletins", dir.file("shared"));
  fs::create_hard_link(dir.file("CALLERS.ASC"), dir.file("copy.asc"));
  const std::string d = dir.path() + "/";
  // No directory gone is made, so its rows compare path text: equal for the same spelling,
  // different for NEW.ANS and OLD.ANS.
  struct Row {
    std::string a;
    std::string b;
    bool one;
  } const rows[] = {
      {d + "callroll.cfg", d + "callroll.cfg", true},
      {d + "callroll.cfg", d + "./callroll.cfg", true},
      {d + "callroll.cfg", d + "bulletins/../callroll.cfg", true},
      {d + "typo.asc", d + "callroll.cfg", true},             // a link to it
      {d + "copy.asc", d + "CALLERS.ASC", true},              // a hard link
      {d + "web.ans", d + "bulletins/NEW.ANS", true},         // neither there yet
      {d + "shared/NEW.ANS", d + "bulletins/NEW.ANS", true},  // through a linked directory
      {d + "shared/NEW.ANS", d + "web.ans", true},
      {d + "CALLERS.ASC", d + "callers.asc", false},  // another name on a case-telling file system
      {d + "CALLERS.ASC", d + "callroll.cfg", false},
      {d + "bulletins/NEW.ANS", d + "NEW.ANS", false},
      {d + "gone/NEW.ANS", d + "gone/NEW.ANS", true},
      {d + "gone/NEW.ANS", d + "gone/OLD.ANS", false},
  };
  for (const Row& row : rows) {
    // Identities are compared with each other and not with fixed text, since inode numbers change
    // from run to run.
    EXPECT_EQ(row.one, fileIdentity(row.a) == fileIdentity(row.b)) << row.a << " " << row.b;
  }
}

}  // namespace
}  // namespace callroll
