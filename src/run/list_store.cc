#include "run/list_store.h"

#include <string>
#include <string_view>
#include <utility>

#include "bulletin/history_reader.h"
#include "bulletin/list_start_over.h"
#include "core/run_failure.h"

namespace callroll {
namespace {

// Each new reading of the list means that another node's list went in
// first; this many means something rewrites the bulletin without end.
constexpr int kMostListReadings = 100;

}  // namespace

void raiseIfFailedOn(FileSystem& files, int answer, const std::string& path) {
  if (answer == kPathFileAccessError) {
    const RefusedLink refused = files.refusedLinkOn(path);
    if (!refused.path.empty()) {
      throw RunFailure(answer, "Not following link " + refused.path + " of user " +
                                   std::to_string(refused.owner));
    }
  }
  raiseIfFailed(answer);
}

std::unique_ptr<FileVersion> ListStore::writeNewList(BulletinHistory& history,
                                                     const ListWriter& write) {
  for (int reading = 1;; ++reading) {
    if (const std::unique_ptr<FileVersion> found = readKeptList(history)) {
      if (auto written = write(*found)) return written;
    }
    if (reading == kMostListReadings) {
      steps_.trapInForce = FailureTrap::LogTrap;
      StepScope writing(steps_, RunStep::BulletinPass);
      throw RunFailure(kPermissionDenied);
    }
  }
}

std::unique_ptr<FileVersion> ListStore::replaceIfCurrent(const std::string& path,
                                                         const ContentWriter& writeContents,
                                                         const FileVersion& expected) {
  std::unique_ptr<FileVersion> written;
  raiseIfFailedOn(files_,
                  files_.replaceFileIfCurrentWith(path, writeContents, config_.colourBulletinPath,
                                                  expected, &written),
                  path);
  return written;
}

void ListStore::read(BulletinHistory& history, ReadList& read) {
  raiseIfFailedOn(files_,
                  files_.readFileVersion(config_.colourBulletinPath, kBulletinReadLimit,
                                         &read.bytes, &read.version),
                  config_.colourBulletinPath);
  // The bytes go over to the history, whose entries point into them; only a
  // list that turns out damaged needs them again, for the copy kept of it.
  try {
    parseHistory(std::move(read.bytes), config_.callerCount, history);
  } catch (const RunFailure&) {
    read.bytes = history.text;
    throw;
  }
}

std::unique_ptr<FileVersion> ListStore::reset(const std::string& bytesRead,
                                              std::unique_ptr<FileVersion> found) {
  constexpr std::string_view kOneEmptyLine = "\r\n";
  // What a sysop typed into the list is never lost; a reset's own line, read
  // again after a run that ended early, is nothing to keep and must not
  // replace the copy of a list that was.
  if (!bytesRead.empty() && bytesRead != kOneEmptyLine) {
    const std::string copyPath = damagedCopyPath(config_);
    raiseIfFailedOn(files_, files_.replaceOwnFile(copyPath, bytesRead), copyPath);
  }
  const auto oneEmptyLine = [kOneEmptyLine](ByteSink& sink) { sink.append(kOneEmptyLine); };
  // A colour bulletin holding the reset's line already stays as it is, the
  // version found: written again it would be a newer version, and nodes
  // reading it at once (each gone on without the list lock) would then reset
  // one another's resets over and over instead of writing their lists.
  std::unique_ptr<FileVersion> colour =
      bytesRead == kOneEmptyLine
          ? std::move(found)
          : replaceIfCurrent(config_.colourBulletinPath, oneEmptyLine, *found);
  if (colour == nullptr) return nullptr;
  if (replaceIfCurrent(config_.plainBulletinPath, oneEmptyLine, *colour) == nullptr) return nullptr;
  return colour;
}

std::unique_ptr<FileVersion> ListStore::readKeptList(BulletinHistory& history) {
  StepScope step(steps_, RunStep::HistoryReset);
  // The starting state, keeping the room made at step 100.
  history.entries.clear();
  history.newestColour = EntryColour{};
  steps_.trapInForce = FailureTrap::BulletinTrap;
  ReadList readList;
  try {
    StepScope reading(steps_, RunStep::Composing);
    read(history, readList);
    return std::move(readList.version);
  } catch (const RunFailure& failure) {
    // A list that is there but cannot be read now is logged, and both
    // bulletins stay as they are rather than lose every kept caller. So is a
    // read that left no version to check a reset against: whatever is in
    // place may be another node's list.
    if (!startsListOver(failure.number()) || readList.version == nullptr) {
      steps_.trapInForce = FailureTrap::LogTrap;
      throw;
    }
    steps_.trapInForce = FailureTrap::None;
    StepScope resetting(steps_, RunStep::HistoryReset);
    return reset(readList.bytes, std::move(readList.version));
  }
}

}  // namespace callroll
