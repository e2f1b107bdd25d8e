/*
 * Drives ListStore against an in-memory file system and checks the bytes left in each file, the
 * order of operations and the step and trap recorded at a failure. ListStoreTest covers reading
 * and the whole read-and-write cycle, while ResetTest reads a list that fails to parse and starts
 * it over. Other nodes are played by functions queued in beforeChecks, which put a newer file in
 * place just before a version check. Since a replacement needs the version that a reading gave,
 * each test reads first and passes that version on.
 */
#include "run/list_store.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/run_failure.h"
#include "fakes/fake_platform.h"
#include "support/bulletin_bytes.h"
#include "support/failure_of.h"
#include "support/worked_example.h"

namespace callroll {
namespace {

using testkit::failureOf;

using testkit::entryPrefix;
using testkit::FakeFileSystem;
using Strings = std::vector<std::string>;

// The bodies of the kept entries, newest first.
Strings bodiesOf(const BulletinHistory& history) {
  // Copies the bodies out: the entries point into history.text, which the next reading replaces,
  // so views kept across readings would dangle.
  Strings bodies;
  for (const KeptEntry& entry : history.entries) bodies.emplace_back(entry.body());
  return bodies;
}

// A file system that breaks the promise readFileVersion makes: it answers as
// the fake does but never gives the version read, as a file system might
// whose missing file has no version it can tell.
class FileSystemWithoutVersions : public FakeFileSystem {
 public:
  int readFileVersion(const std::string& path, std::size_t limit, std::string* contents,
                      std::unique_ptr<FileVersion>* version) override {
    const int answer = FakeFileSystem::readFileVersion(path, limit, contents, version);
    // Dropped after the fake has filled it in, so that the answer and the contents stay those of
    // an ordinary read and only the version is lacking.
    version->reset();
    return answer;
  }
};

// Each test makes its own ListStore, since the file system differs from test to test; the store
// keeps references to config and steps, so both must outlive it.
struct ListStoreTest : ::testing::Test {
  ListStoreTest() {
    config.colourBulletinPath = "CALLERS.ANS";
    config.plainBulletinPath = "CALLERS.ASC";
    config.callerCount = 10;
  }

  RunConfig config;
  StepState steps;
  BulletinHistory history;
};

TEST_F(ListStoreTest, ReadTakesTheKeptListAndTheVersionReadFromTheColourBulletin) {
  FakeFileSystem files;
  files.files["CALLERS.ANS"] = testkit::exampleColourBulletin();
  ListStore store(config, files, steps);
  ReadList read;
  store.read(history, read);
  EXPECT_EQ((Strings{testkit::aliceBody(), testkit::bobBody()}), bodiesOf(history));
  EXPECT_EQ((Strings{"read CALLERS.ANS"}), files.operations);
  EXPECT_EQ(testkit::exampleColourBulletin(), history.text);
  ASSERT_NE(nullptr, read.version);
  // A new file at the same path makes read.version stale. The replacement below names the plain
  // bulletin as its target but is checked against the colour one, so it must return null and leave
  // no CALLERS.ASC.
  files.putFile("CALLERS.ANS", "another node's list");
  EXPECT_EQ(nullptr, store.replaceIfCurrent(
                         "CALLERS.ASC", [](ByteSink& sink) { sink.append("x"); }, *read.version))
      << "the version read is checked against the colour bulletin";
  EXPECT_EQ(0u, files.files.count("CALLERS.ASC"));
}

TEST_F(ListStoreTest, AFileThatCannotBeReadFailsWithItsAnswer) {
  FakeFileSystem files;
  ListStore store(config, files, steps);
  ReadList missing;
  EXPECT_EQ(kFileNotFound, failureOf([&] { store.read(history, missing); }));
  EXPECT_NE(nullptr, missing.version) << "a missing file has a version to check against";
  files.files["CALLERS.ANS"] = testkit::exampleColourBulletin();
  // The file exists now but its reading is refused, unlike the missing file above. The throw comes
  // before any parsing, so history must still be in its starting state.
  files.readFailures["CALLERS.ANS"] = kPermissionDenied;
  ReadList refused;
  EXPECT_EQ(kPermissionDenied, failureOf([&] { store.read(history, refused); }));
  EXPECT_TRUE(history.entries.empty());
  EXPECT_EQ(EntryColour{}, history.newestColour);
}

// The cycle as the run goes through it, writing the colour bulletin from
// what it read; each way it fails, under the step and trap of its part.
struct CycleCase {
  const char* name;
  // Puts the files and the faults in place before the cycle starts.
  std::function<void(FakeFileSystem&)> board;
  int failure;
  // The step and the trap that must be left in steps once the failure has come out of
  // writeNewList.
  RunStep step;
  FailureTrap trap;
};

// The second case fails while the damaged list is being copied aside, the third at the colour
// bulletin itself: its file is missing, so there is nothing to copy and the reset goes straight to
// the replacement.
TEST_F(ListStoreTest, EachPartOfTheCycleFailsUnderItsStepAndTrap) {
  const std::string damaged = "no list here";
  const CycleCase cases[] = {
      {"a list there but unreadable now",
       [](FakeFileSystem& files) { files.readFailures["CALLERS.ANS"] = kDeviceIoError; },
       kDeviceIoError, RunStep::Composing, FailureTrap::LogTrap},
      {"a damaged list that cannot be kept aside",
       [&](FakeFileSystem& files) {
         files.files["CALLERS.ANS"] = damaged;
         files.replaceFailures["CALLERS.ANS.damaged"] = kDiskFull;
       },
       kDiskFull, RunStep::HistoryReset, FailureTrap::None},
      {"a reset that fails",
       [](FakeFileSystem& files) { files.replaceFailures["CALLERS.ANS"] = kPathNotFound; },
       kPathNotFound, RunStep::HistoryReset, FailureTrap::None},
      {"a list rewritten without end",
       [](FakeFileSystem& files) {
         files.files["CALLERS.ANS"] = testkit::exampleColourBulletin();
         // One hook is used up by each attempt to write. The store gives up after 100 readings, so
         // 200 hooks are sure to outlast it. Each puts back the very same bytes, which shows that
         // the version decides, not the contents.
         for (int check = 0; check < 200; ++check) {
           files.beforeChecks.emplace_back(
               [&files] { files.putFile("CALLERS.ANS", testkit::exampleColourBulletin()); });
         }
       },
       kPermissionDenied, RunStep::BulletinPass, FailureTrap::LogTrap},
  };
  for (const CycleCase& cycle : cases) {
    SCOPED_TRACE(cycle.name);
    FakeFileSystem files;
    cycle.board(files);
    // Cleared for each case, so that a step or trap left by the case before cannot make this one
    // pass.
    steps = StepState{};
    ListStore store(config, files, steps);
    const auto writeColour = [&](const FileVersion& found) {
      return store.replaceIfCurrent(
          "CALLERS.ANS", [](ByteSink& sink) { sink.append("new list"); }, found);
    };
    EXPECT_EQ(cycle.failure, failureOf([&] { store.writeNewList(history, writeColour); }));
    // Checked after the exception has unwound the store's step scopes: the step where the failure
    // arose must still be recorded then.
    EXPECT_EQ(cycle.step, steps.currentStep);
    EXPECT_EQ(cycle.trap, steps.trapInForce);
    // The writer here replaces the colour bulletin alone, and no case gets as far as the reset's
    // plain one, so the file must not appear.
    EXPECT_EQ(0u, files.files.count("CALLERS.ASC"));
  }
}

// A missing or damaged list is started over only against the version read:
// without one, whatever is in place may be another node's newer list.
TEST_F(ListStoreTest, AReadThatGivesNoVersionIsAFailureNeverAReset) {
  for (const char* colour : {"", "no list here"}) {
    FileSystemWithoutVersions files;
    // The first pass puts no file in place and fails as not found; the second has text that is
    // read but does not parse, so it fails with kInputPastEndOfFile. Both would start the list
    // over if there were a version.
    if (*colour != '\0') files.files["CALLERS.ANS"] = colour;
    files.files["CALLERS.ASC"] = "old plain";
    ListStore store(config, files, steps);
    const int expected = *colour == '\0' ? kFileNotFound : kInputPastEndOfFile;
    EXPECT_EQ(expected, failureOf([&] {
                // Must not be called. Its null would count as a newer list met, and the store
                // would read on until it failed with kPermissionDenied instead.
                store.writeNewList(history, [](const FileVersion&) { return nullptr; });
              }));
    // The second pass begins with the trap that the first one left, but the store sets
    // BulletinTrap before it reads, so this pass must have set LogTrap itself.
    EXPECT_EQ(FailureTrap::LogTrap, steps.trapInForce);
    // One reading and nothing more: no copy kept aside, no bulletin replaced, no second try.
    EXPECT_EQ((Strings{"read CALLERS.ANS"}), files.operations);
    EXPECT_EQ("old plain", files.files["CALLERS.ASC"]);
  }
}

TEST_F(ListStoreTest, ANewerListIsReadAgainAndWrittenOver) {
  FakeFileSystem files;
  files.files["CALLERS.ANS"] = testkit::exampleColourBulletin();
  const std::string newer = testkit::sampleBoardBulletin(
      BulletinVariant::Colour, {{entryPrefix(1, 36), testkit::bobBody()}});
  // Goes in once, before the first write is checked. That write returns null, recorded as "keep
  // CALLERS.ANS", and the store reads again; the second write meets the version just read and
  // succeeds.
  files.beforeChecks.emplace_back([&] { files.putFile("CALLERS.ANS", newer); });
  ListStore store(config, files, steps);
  std::vector<Strings> listsWritten;
  const auto written = store.writeNewList(history, [&](const FileVersion& found) {
    // Records what history held at each write. Alice and Bob come first, then Bob alone: the
    // entries of the first reading must be gone, not added to.
    listsWritten.push_back(bodiesOf(history));
    return store.replaceIfCurrent(
        "CALLERS.ANS", [](ByteSink& sink) { sink.append("new list"); }, found);
  });
  EXPECT_NE(nullptr, written);
  EXPECT_EQ(
      (std::vector<Strings>{{testkit::aliceBody(), testkit::bobBody()}, {testkit::bobBody()}}),
      listsWritten);
  EXPECT_EQ("new list", files.files["CALLERS.ANS"]);
  EXPECT_EQ(
      (Strings{"read CALLERS.ANS", "keep CALLERS.ANS", "read CALLERS.ANS", "replace CALLERS.ANS"}),
      files.operations);
}

// The store is built before the constructor's body fills config in; that works because it holds
// config by reference and looks at the paths only when called.
class ResetTest : public ::testing::Test {
 protected:
  ResetTest() {
    config.colourBulletinPath = "colour.bul";
    config.plainBulletinPath = "plain.bul";
    config.callerCount = 10;
    files.files["colour.bul"] = "damaged colour";
    files.files["plain.bul"] = "old plain";
  }
  // The reset after the reading that fails, as the run does it.
  std::unique_ptr<FileVersion> readAndReset() {
    BulletinHistory history;
    ReadList read;
    // The failure is expected and its number dropped. What counts is what read leaves behind: the
    // bytes handed back by the failed parse, empty for a missing file, and the version found.
    failureOf([&] { store.read(history, read); });
    return store.reset(read.bytes, std::move(read.version));
  }

  RunConfig config;
  FakeFileSystem files;
  StepState steps;
  ListStore store{config, files, steps};
};

// The operations must come in this order: the copy first, so that the damaged text is kept before
// its file is overwritten, then the colour bulletin, then the plain one, which is checked against
// the colour version just written.
TEST_F(ResetTest, KeepsTheDamagedListThenLeavesOneEmptyLineInEachColourFirst) {
  files.files["colour.bul.damaged"] = "an earlier copy";
  EXPECT_NE(nullptr, readAndReset());
  EXPECT_EQ("damaged colour", files.files["colour.bul.damaged"]);
  EXPECT_EQ("\r\n", files.files["colour.bul"]);
  EXPECT_EQ("\r\n", files.files["plain.bul"]);
  EXPECT_EQ((Strings{"read colour.bul", "replace own colour.bul.damaged", "replace colour.bul",
                     "replace plain.bul"}),
            files.operations);
  BulletinHistory history;
  ReadList again;
  // The reset's own line does not parse as a list either, so a run that ends right after a reset
  // makes the next run start over again.
  EXPECT_EQ(kInputPastEndOfFile, failureOf([&] { store.read(history, again); }));
}

TEST_F(ResetTest, NothingToKeepLeavesTheEarlierCopy) {
  // The type is spelled out because string literals and nullptr in one braced list have no common
  // type to deduce. nullptr is the pass with no file at all.
  for (const char* left : std::initializer_list<const char*>{"", "\r\n", nullptr}) {
    files.files["colour.bul.damaged"] = "an earlier copy";
    if (left == nullptr) {
      files.files.erase("colour.bul");
    } else {
      files.files["colour.bul"] = left;
    }
    EXPECT_NE(nullptr, readAndReset());
    // Streaming a null char pointer is undefined, hence the word in its place.
    EXPECT_EQ("an earlier copy", files.files["colour.bul.damaged"]) << (left ? left : "missing");
    EXPECT_EQ("\r\n", files.files["colour.bul"]);
  }
}

// A colour bulletin holding the reset's own line is not written again, so
// that nodes starting a list over at once do not undo one another's reset:
// the version read is the one the run writes its list over.
TEST_F(ResetTest, AResetsOwnLineIsLeftAsFound) {
  files.files["colour.bul"] = "\r\n";
  const std::unique_ptr<FileVersion> reset = readAndReset();
  ASSERT_NE(nullptr, reset);
  // Neither a copy nor a replacement of the colour bulletin may show up; the plain one is still
  // written.
  EXPECT_EQ((Strings{"read colour.bul", "replace plain.bul"}), files.operations);
  EXPECT_EQ("\r\n", files.files["plain.bul"]);
  std::unique_ptr<FileVersion> written;
  // Writes as the run would after the reset. It succeeds only if the version handed back is still
  // the one in place, although the plain bulletin was replaced in between.
  EXPECT_EQ(kOk, files.replaceFileIfCurrent("colour.bul", "list", "colour.bul", *reset, &written));
  EXPECT_NE(nullptr, written) << "the reset's version is not the one in place";
}

// The copy is made before either bulletin is touched, so a full disk at that point loses nothing.
TEST_F(ResetTest, ACopyThatCannotBeKeptLeavesBothBulletins) {
  files.replaceFailures["colour.bul.damaged"] = kDiskFull;
  EXPECT_EQ(kDiskFull, failureOf([&] { readAndReset(); }));
  EXPECT_EQ("damaged colour", files.files["colour.bul"]);
  EXPECT_EQ("old plain", files.files["plain.bul"]);
}

TEST_F(ResetTest, FailingColourReplaceLeavesThePlainOneAlone) {
  files.replaceFailures["colour.bul"] = kPathNotFound;
  EXPECT_EQ(kPathNotFound, failureOf([&] { readAndReset(); }));
  // The failed attempt is the last one recorded, so the plain bulletin was not even tried.
  EXPECT_EQ("replace colour.bul", files.operations.back());
  EXPECT_EQ("old plain", files.files["plain.bul"]);
}

// The colour reset is not undone when the plain one fails; the next run finds the empty line
// there, leaves it and tries the plain bulletin again.
TEST_F(ResetTest, FailingPlainReplaceFailsAfterTheColourOne) {
  files.replaceFailures["plain.bul"] = kPathFileAccessError;
  EXPECT_EQ(kPathFileAccessError, failureOf([&] { readAndReset(); }));
  EXPECT_EQ("\r\n", files.files["colour.bul"]);
  EXPECT_EQ("old plain", files.files["plain.bul"]);
}

TEST_F(ResetTest, ANewerListFromAnotherNodeIsNeverReset) {
  // Another node's list goes in before the colour bulletin's check, or
  // between the colour reset and the plain one.
  for (int check : {0, 1}) {
    // Put back for each pass, since the one before left the newer lists in place.
    files.files["colour.bul"] = "damaged colour";
    files.files["plain.bul"] = "old plain";
    // One place for each of the reset's two checks, and only the chosen one is filled. At 0 the
    // colour replacement is refused and the reset ends there. At 1 the empty line has already gone
    // in, the newer list then replaces it, and the plain replacement is refused because the colour
    // version is no longer the reset's.
    files.beforeChecks.assign(2, nullptr);
    files.beforeChecks[check] = [&] {
      files.putFile("colour.bul", "newer colour");
      files.putFile("plain.bul", "newer plain");
    };
    EXPECT_EQ(nullptr, readAndReset()) << check;
    EXPECT_EQ("newer colour", files.files["colour.bul"]) << check;
    EXPECT_EQ("newer plain", files.files["plain.bul"]) << check;
  }
}

}  // namespace
}  // namespace callroll
