/*
 * Puts a recording and failing layer in front of another file system. An operation that can fail
 * first passes through injected(), which logs it, counts it and picks a failure; only on kOk does
 * the call reach the wrapped file system, so an injected failure leaves the files untouched.
 * Replacements prepared there are handed out inside a Prepared, whose later commit goes through
 * the same log, counter and failure map. Questions and sweeps that answer no failure go straight
 * through and leave the count alone.
 */
#include "fakes/fault_injecting_file_system.h"

#include <utility>

#include "core/run_failure.h"

namespace callroll::testkit {

// The callers test the answer as a truth value, so kOk has to stay zero. The operation is logged
// before any failure is chosen, which is why failed ones appear too.
int FaultInjectingFileSystem::injected(const std::string& operation,
                                       const std::map<std::string, int>& failures,
                                       const std::string& path) {
  operations.push_back(operation);
  // The count starts at 0 and is raised before the comparison, so failOperation = 1 hits the first
  // operation and 0 hits none. Equality makes the countdown fire once: with 3, the fourth
  // operation runs normally again. It also wins over a failure named for the same path.
  if (++operationCount_ == failOperation) {
    countdownFired = true;
    return countdownFailure;
  }
  const auto failure = failures.find(path);
  return failure == failures.end() ? kOk : failure->second;
}

int FaultInjectingFileSystem::readFile(const std::string& path, std::size_t limit,
                                       std::string* contents) {
  // Cleared before the failure is chosen, so that a failed read leaves no bytes of an earlier one.
  contents->clear();
  if (int failure = injected("read " + path, readFailures, path)) return failure;
  return wrapped_.readFile(path, limit, contents);
}

std::string FaultInjectingFileSystem::fileIdentity(const std::string& path) {
  return wrapped_.fileIdentity(path);
}

std::string FaultInjectingFileSystem::listLockFile(const std::string& listPath) {
  return wrapped_.listLockFile(listPath);
}

int FaultInjectingFileSystem::readFileVersion(const std::string& path, std::size_t limit,
                                              std::string* contents,
                                              std::unique_ptr<FileVersion>* version) {
  contents->clear();
  version->reset();
  const int failure = injected("read " + path, readFailures, path);
  if (failure == kOk) return wrapped_.readFileVersion(path, limit, contents, version);
  // The wrapped read is made only for its version: its bytes go to a throwaway string and its
  // answer is dropped, while the caller still gets the injected failure and empty contents.
  if (failure == kFileNotFound || failure == kPathNotFound) {
    std::string unused;
    (void)wrapped_.readFileVersion(path, 0, &unused, version);
  }
  return failure;
}

int FaultInjectingFileSystem::replaceFileWith(const std::string& path,
                                              const ContentWriter& writeContents) {
  if (int failure = injected("replace " + path, replaceFailures, path)) return failure;
  return wrapped_.replaceFileWith(path, writeContents);
}

int FaultInjectingFileSystem::replaceFileIfCurrentWith(const std::string& path,
                                                       const ContentWriter& writeContents,
                                                       const std::string& watchedPath,
                                                       const FileVersion& expected,
                                                       const std::vector<std::string>& takenIn,
                                                       std::unique_ptr<FileVersion>* written) {
  written->reset();
  if (int failure = injected("replace " + path, replaceFailures, path)) return failure;
  const int answer = wrapped_.replaceFileIfCurrentWith(path, writeContents, watchedPath, expected,
                                                       takenIn, written);
  // Success without a version means that nothing was written. The last log entry is the "replace"
  // that injected() just added, so nothing may be logged between the two.
  if (answer == kOk && *written == nullptr) operations.back() = "keep " + path;
  return answer;
}

// A prepared replacement of the wrapped file system whose commit is counted
// and failed as a checked replacement of its path.
class FaultInjectingFileSystem::Prepared : public PreparedReplacement {
 public:
  Prepared(FaultInjectingFileSystem& files, std::string path,
           std::unique_ptr<PreparedReplacement> wrapped)
      : files_(files), path_(std::move(path)), wrapped_(std::move(wrapped)) {}
  ~Prepared() override {
    // Runs before wrapped_ is destroyed, and writes to files_, which must therefore still exist.
    if (!committed_) files_.operations.push_back("drop " + path_);
  }
  Prepared(const Prepared&) = delete;
  Prepared& operator=(const Prepared&) = delete;

  int commitIfCurrent(const std::string& watchedPath, const FileVersion& expected,
                      std::unique_ptr<FileVersion>* written) override {
    // Set before a failure can be injected, so a commit that fails is logged as "replace" and not
    // as "drop" as well.
    committed_ = true;
    written->reset();
    // Preparing and committing count separately. With failOperation = 2 and a prepare as the first
    // operation, the prepare succeeds and the commit answers countdownFailure; a failure already
    // named for the path would stop the prepare itself.
    if (int failure = files_.injected("replace " + path_, files_.replaceFailures, path_)) {
      return failure;
    }
    const int answer = wrapped_->commitIfCurrent(watchedPath, expected, written);
    if (answer == kOk && *written == nullptr) files_.operations.back() = "keep " + path_;
    return answer;
  }

 private:
  FaultInjectingFileSystem& files_;
  std::string path_;
  std::unique_ptr<PreparedReplacement> wrapped_;
  bool committed_ = false;
};

int FaultInjectingFileSystem::prepareReplacementWith(
    const std::string& path, const ContentWriter& writeContents,
    std::unique_ptr<PreparedReplacement>* prepared) {
  prepared->reset();
  if (int failure = injected("prepare " + path, replaceFailures, path)) return failure;
  std::unique_ptr<PreparedReplacement> made;
  const int answer = wrapped_.prepareReplacementWith(path, writeContents, &made);
  // Wrapped only when there is something to commit, so the caller's pointer stays null otherwise.
  if (made != nullptr) *prepared = std::make_unique<Prepared>(*this, path, std::move(made));
  return answer;
}

int FaultInjectingFileSystem::replaceOwnFile(const std::string& path, std::string_view contents) {
  if (int failure = injected("replace own " + path, replaceFailures, path)) return failure;
  return wrapped_.replaceOwnFile(path, contents);
}

RefusedLink FaultInjectingFileSystem::refusedLinkOn(const std::string& path) {
  return wrapped_.refusedLinkOn(path);
}

void FaultInjectingFileSystem::removeStaleTemporaries(const std::vector<std::string>& paths) {
  wrapped_.removeStaleTemporaries(paths);
}

int FaultInjectingFileSystem::leavePendingEntry(const std::string& listPath,
                                                std::string_view file) {
  if (int failure = injected("pend " + listPath, pendingFailures, listPath)) return failure;
  return wrapped_.leavePendingEntry(listPath, file);
}

std::vector<PendingEntry> FaultInjectingFileSystem::pendingEntries(const std::string& listPath) {
  return wrapped_.pendingEntries(listPath);
}

int FaultInjectingFileSystem::appendLogLine(const std::string& path, std::string_view line) {
  if (int failure = injected("append " + path, appendFailures, path)) return failure;
  return wrapped_.appendLogLine(path, line);
}

ListTurn FaultInjectingFileSystem::lockList(const std::string& path,
                                            std::chrono::milliseconds limit) {
  // Tested first, so giving way wins when the lock is also marked unavailable.
  if (lockGivesWay) return ListTurn{nullptr, true, kOk};
  if (!lockAvailable) return ListTurn{};
  return wrapped_.lockList(path, limit);
}

}  // namespace callroll::testkit
