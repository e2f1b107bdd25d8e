/*
 * Splits a file's replacement in two: prepareReplacementAt resolves the path, fills a temporary
 * and starts its write-back, and commitIfCurrent later puts it in place if the watched file is
 * still the expected version. The object between them owns the temporary, and a non-empty
 * temporary_ means there is still a file to commit or to unlink.
 */
#include "platform/linux/storage/prepared_replacement.h"

#include <fcntl.h>
#include <unistd.h>

#include <new>
#include <utility>

#include "core/run_failure.h"
#include "platform/linux/storage/checked_commit.h"
#include "platform/linux/storage/errno_mapping.h"
#include "platform/linux/storage/file_replacement.h"

namespace callroll {
namespace {

class LinuxPreparedReplacement final : public PreparedReplacement {
 public:
  LinuxPreparedReplacement(std::string path, LinkTarget target)
      : path_(std::move(path)), target_(std::move(target)) {}
  ~LinuxPreparedReplacement() override {
    // The body runs before the members are destroyed, so the name is gone before file_ is.
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
  }
  LinuxPreparedReplacement(const LinuxPreparedReplacement&) = delete;
  LinuxPreparedReplacement& operator=(const LinuxPreparedReplacement&) = delete;

  // 0, or the errno that kept the temporary from being filled.
  [[nodiscard]] int prepare(const ContentWriter& contents) {
    struct stat status {};
    if (int error = createTemporary(target_.path, &temporary_, &file_, &status)) {
      // No temporary was made, so the destructor must find no name to unlink.
      temporary_.clear();
      return error;
    }
    // The name stays set on failure: the caller drops this object, and the destructor removes the
    // half-filled file.
    if (int error = writeTemporary(file_, status, target_, contents)) return error;
    // Only begun: the fsync before the rename waits for it and reports any
    // failure, so what this answers does not matter.
    (void)::sync_file_range(file_.get(), 0, 0, SYNC_FILE_RANGE_WRITE);
    return 0;
  }

  int commitIfCurrent(const std::string& watchedPath, const FileVersion& expected,
                      std::unique_ptr<FileVersion>* written) override {
    // Cleared first, so that the early returns below leave no version from an earlier call.
    written->reset();
    if (temporary_.empty()) return kIllegalFunctionCall;  // committed already
    // Nothing is used up yet: the temporary stays, and a later call with a usable path can still
    // commit it.
    if (!isUsablePath(watchedPath)) return kBadFileName;
    try {
      const Precondition precondition = preconditionOf(path_, watchedPath, expected);
      std::unique_ptr<LinuxFileVersion> version;
      const int error = commitTemporary(temporary_, file_, target_, &precondition, &version);
      temporary_.clear();  // renamed, or removed by the failure
      return checkedAnswer(error, target_.path, std::move(version), written);
    } catch (const std::bad_alloc&) {
      return kOutOfMemory;
    }
  }

 private:
  std::string path_;  // as the run named it
  LinkTarget target_;
  std::string temporary_;  // empty once renamed or removed
  FileDescriptor file_;
};

}  // namespace

int prepareReplacementAt(const std::string& path, const ContentWriter& contents,
                         std::unique_ptr<PreparedReplacement>* prepared) {
  LinkTarget target;
  std::string failedPath;
  if (int error = writableTarget(path, &target, &failedPath)) {
    return failureNumberForErrno(error, failedPath, FileAccess::Write);
  }
  // *prepared is not touched here, so it is null afterwards only if the caller passed it in null.
  if (writtenInPlace(target)) return kOk;
  // The target is copied, not moved, because its path is still needed to report a failure of
  // prepare.
  auto replacement = std::make_unique<LinuxPreparedReplacement>(path, target);
  if (int error = replacement->prepare(contents)) {
    return failureNumberForErrno(error, target.path, FileAccess::Write);
  }
  *prepared = std::move(replacement);
  return kOk;
}

}  // namespace callroll
