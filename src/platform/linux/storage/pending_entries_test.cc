/*
 * Runs pending entries against real files in a scratch directory, through LinuxFileSystem rather
 * than the functions of pending_entries.h. The first tests leave entries and list them again,
 * checking their order, their place and what is skipped or refused. The fixture then sets up a
 * list with two entries and the version read, and its tests replace that list, once with both
 * entries there and once with one gone.
 */
#include "platform/linux/storage/pending_entries.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/run_failure.h"
#include "platform/linux/storage/linux_file_system.h"
#include "support/board_nodes.h"
#include "support/temp_dir.h"

namespace callroll {
namespace {

using testkit::ScopedTempDir;
namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

const std::string kCarol = "CAROL entry\r\n";
const std::string kDave = "DAVE entry\r\n";

Strings filesOf(const std::vector<PendingEntry>& entries) {
  Strings files;
  for (const PendingEntry& entry : entries) files.push_back(entry.file);
  return files;
}

// Each run's file system names its entries by the run's start, so the
// entries of two runs sort in the order in which the runs began, whatever
// the order in which they were left.
TEST(LinuxPendingEntries, LeftWholeBesideTheListAndListedInTheOrderOfTheirRuns) {
  ScopedTempDir dir;
  LinuxFileSystem earlier;
  // Keeps the two starts apart: entries with equal start digits would sort by their random digits,
  // and the order checked below would be left to chance.
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  LinuxFileSystem later;
  // The later run leaves first, so a listing in the order of leaving would give DAVE before CAROL.
  ASSERT_EQ(kOk, later.leavePendingEntry(dir.file("list.ans"), kDave));
  ASSERT_EQ(kOk, earlier.leavePendingEntry(dir.file("list.ans"), kCarol));

  const std::vector<PendingEntry> entries = later.pendingEntries(dir.file("list.ans"));
  EXPECT_EQ((Strings{kCarol, kDave}), filesOf(entries));
  for (const PendingEntry& entry : entries) {
    EXPECT_EQ(dir.file("list.ans.pending"), fs::path(entry.name).parent_path()) << entry.name;
  }
  EXPECT_EQ((Strings{"list.ans.pending"}), dir.names()) << "no temporary left beside the list";
  EXPECT_TRUE(LinuxFileSystem().pendingEntries(dir.file("other.ans")).empty());
}

TEST(LinuxPendingEntries, LieBesideTheFileTheListsLinksLeadTo) {
  ScopedTempDir dir;
  fs::create_directory(dir.file("shared"));
  // The link's text is relative to its own directory, and the list it names does not exist yet;
  // the name alone is enough to place the entry.
  fs::create_symlink("shared/list.ans", dir.file("node.ans"));
  LinuxFileSystem files;
  ASSERT_EQ(kOk, files.leavePendingEntry(dir.file("node.ans"), kCarol));
  EXPECT_TRUE(dir.exists("shared/list.ans.pending"));
  EXPECT_EQ((Strings{kCarol}), filesOf(files.pendingEntries(dir.file("shared/list.ans"))));
}

// Whoever can write beside the list cannot have an entry read through a
// link, nor one left where a link points.
TEST(LinuxPendingEntries, NothingIsReachedThroughALinkAndOnlyFilesAreRead) {
  ScopedTempDir dir;
  LinuxFileSystem files;
  ASSERT_EQ(kOk, files.leavePendingEntry(dir.file("list.ans"), kCarol));
  dir.write("victim", "secret\r\n");
  // The intruders are stopped at different places: O_NOFOLLOW fails the open of the link, S_ISREG
  // drops the directory and the FIFO, and the leading dot keeps the last one out of the names.
  fs::create_symlink(dir.file("victim"), dir.file("list.ans.pending/1-link"));
  fs::create_directory(dir.file("list.ans.pending/2-directory"));
  // Nobody writes to this FIFO, so a blocking open for reading would hang here; O_NONBLOCK lets it
  // open and then be dropped.
  ASSERT_EQ(0, ::mkfifo(dir.file("list.ans.pending/3-fifo").c_str(), 0666));
  dir.write("list.ans.pending/.4-hidden", kDave);
  EXPECT_EQ((Strings{kCarol}), filesOf(files.pendingEntries(dir.file("list.ans"))));

  fs::create_directory(dir.file("elsewhere"));
  // Now the pending directory itself is the link. Listing opens it with O_NOFOLLOW and gets
  // nothing; leaving gets EEXIST from mkdir, then lstat shows a link and makeDirectory answers
  // ENOTDIR.
  fs::create_symlink("elsewhere", dir.file("other.ans.pending"));
  dir.write("elsewhere/0-planted", kDave);
  EXPECT_TRUE(files.pendingEntries(dir.file("other.ans")).empty());
  EXPECT_NE(kOk, files.leavePendingEntry(dir.file("other.ans"), kCarol));
  EXPECT_EQ((Strings{"0-planted"}), dir.names("elsewhere"));
  EXPECT_EQ("secret\r\n", dir.read("victim"));
}

class TakingIn : public ::testing::Test {
 protected:
  TakingIn() {
    dir_.write("list.ans", "old list\r\n");
    EXPECT_EQ(kOk, files_.leavePendingEntry(list(), kCarol));
    EXPECT_EQ(kOk, files_.leavePendingEntry(list(), kDave));
    for (const PendingEntry& entry : files_.pendingEntries(list())) {
      names_.push_back(entry.name);
      // Both entries come from one file system and share its start digits, so their order is
      // random and DAVE's is told by its content.
      if (entry.file == kDave) dave_ = entry.name;
    }
    std::string bytes;
    EXPECT_EQ(kOk, files_.readFileVersion(list(), 1000, &bytes, &read_));
  }
  std::string list() const { return dir_.file("list.ans"); }

  ScopedTempDir dir_;
  LinuxFileSystem files_;
  Strings names_;
  std::string dave_;  // the name of DAVE's entry
  std::unique_ptr<FileVersion> read_;
};

TEST_F(TakingIn, TheEntriesGoOnceTheListThatTookThemInStands) {
  std::unique_ptr<FileVersion> written;
  ASSERT_EQ(kOk, files_.replaceFileIfCurrentWith(
                     list(), [](ByteSink& sink) { sink.append("new list\r\n"); }, list(), *read_,
                     names_, &written));
  // kOk alone does not show that the list was replaced: a refused replacement answers kOk too,
  // with written null.
  ASSERT_NE(nullptr, written);
  EXPECT_EQ("new list\r\n", dir_.read("list.ans"));
  EXPECT_EQ((Strings{"list.ans"}), dir_.names()) << "the entries and their directory gone";
  EXPECT_FALSE(testkit::byteLocked(list(), 1)) << "the new list's commit lock given back";
}

// One missing name out of two is enough to stop the replacement, and CAROL's entry stays where a
// later run can take it in.
TEST_F(TakingIn, AListWhoseEntryWasTakenInElsewhereIsNotPutInPlace) {
  ::unlink(dave_.c_str());
  std::unique_ptr<FileVersion> written;
  ASSERT_EQ(kOk, files_.replaceFileIfCurrentWith(
                     list(), [](ByteSink& sink) { sink.append("new list\r\n"); }, list(), *read_,
                     names_, &written));
  EXPECT_EQ(nullptr, written);
  EXPECT_EQ("old list\r\n", dir_.read("list.ans"));
  EXPECT_EQ((Strings{kCarol}), filesOf(files_.pendingEntries(list())));
}

}  // namespace
}  // namespace callroll
