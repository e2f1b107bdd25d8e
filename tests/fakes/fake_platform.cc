#include "fakes/fake_platform.h"

#include <algorithm>
#include <new>
#include <utility>

#include "core/run_failure.h"
#include "core/text_lines.h"

namespace callroll::testkit {

namespace {

class FakeFileVersion : public FileVersion {
 public:
  explicit FakeFileVersion(long number) : number_(number) {}
  long number() const { return number_; }

 private:
  long number_;
};

}  // namespace

long FakeFileSystem::versionOf(const std::string& path) const {
  if (files.count(path) == 0) return -1;
  const auto version = versions_.find(path);
  return version == versions_.end() ? 0 : version->second;
}

bool FakeFileSystem::isDirectory(const std::string& path) const {
  if (directories.count(path) != 0) return true;
  const std::string inside = path + "/";
  const auto file = files.lower_bound(inside);
  if (file != files.end() && file->first.starts_with(inside)) return true;
  const auto directory = directories.lower_bound(inside);
  return directory != directories.end() && directory->starts_with(inside);
}

int FakeFileSystem::pathFailure(const std::string& path) const {
  if (path.empty() || path.find('\0') != std::string::npos) return kBadFileName;
  const std::size_t slash = path.rfind('/');
  if (slash != std::string::npos && slash > 0 && !isDirectory(path.substr(0, slash))) {
    return kPathNotFound;
  }
  return isDirectory(path) ? kPathFileAccessError : kOk;
}

void FakeFileSystem::wrote(const std::string& path) { versions_[path] = ++lastVersion_; }

int FakeFileSystem::makeContents(const ContentWriter& writeContents, std::string* bytes) {
  StringSink contents;
  try {
    writeContents(contents);
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  }
  *bytes = contents.take();
  return kOk;
}

void FakeFileSystem::putFile(const std::string& path, std::string contents) {
  files[path] = std::move(contents);
  wrote(path);
}

int FakeFileSystem::readFileVersion(const std::string& path, std::size_t limit,
                                    std::string* contents, std::unique_ptr<FileVersion>* version) {
  const long read = versionOf(path);
  const int answer = readFile(path, limit, contents);
  *version = answer == kOk || answer == kFileNotFound || answer == kPathNotFound
                 ? std::make_unique<FakeFileVersion>(read)
                 : nullptr;
  return answer;
}

int FakeFileSystem::replaceFileIfCurrentWith(const std::string& path,
                                             const ContentWriter& writeContents,
                                             const std::string& watchedPath,
                                             const FileVersion& expected,
                                             const std::vector<std::string>& takenIn,
                                             std::unique_ptr<FileVersion>* written) {
  written->reset();
  operations.push_back("replace " + path);
  if (int failure = pathFailure(watchedPath); failure == kBadFileName) return failure;
  if (int failure = pathFailure(path)) return failure;
  // As on Linux, the content is made before the check.
  std::string contents;
  if (int failure = makeContents(writeContents, &contents)) return failure;
  if (!beforeChecks.empty()) {
    if (beforeChecks.front()) beforeChecks.front()();
    beforeChecks.pop_front();
  }
  const auto gone = [this](const std::string& name) { return files.count(name) == 0; };
  if (versionOf(watchedPath) != static_cast<const FakeFileVersion&>(expected).number() ||
      std::any_of(takenIn.begin(), takenIn.end(), gone)) {
    operations.back() = "keep " + path;
    return kOk;
  }
  files[path] = std::move(contents);
  wrote(path);
  *written = std::make_unique<FakeFileVersion>(versionOf(path));
  for (const std::string& name : takenIn) {
    files.erase(name);
    operations.push_back("take " + name);
  }
  return kOk;
}

std::string FakeFileSystem::pendingPath(const std::string& listPath) {
  return listPath + ".pending";
}

std::string FakeFileSystem::pendingPath(const std::string& listPath, int number) {
  std::string digits = std::to_string(number);
  return pendingPath(listPath) + "/" +
         std::string(6 - std::min<std::size_t>(6, digits.size()), '0') + digits;
}

int FakeFileSystem::leavePendingEntry(const std::string& listPath, std::string_view file) {
  const std::string path = pendingPath(listPath, ++pendingLeft_);
  operations.push_back("pend " + path);
  if (int failure = pathFailure(listPath)) return failure;
  files[path] = std::string(file);
  wrote(path);
  return kOk;
}

std::vector<PendingEntry> FakeFileSystem::pendingEntries(const std::string& listPath) {
  std::vector<PendingEntry> entries;
  const std::string below = pendingPath(listPath) + "/";
  for (auto it = files.lower_bound(below); it != files.end() && it->first.starts_with(below);
       ++it) {
    if (entries.size() == kMostPendingEntries) break;
    entries.push_back({it->first, it->second.substr(0, kPendingEntryReadLimit)});
  }
  return entries;
}

namespace {

class FakePreparedReplacement : public PreparedReplacement {
 public:
  FakePreparedReplacement(FakeFileSystem& files, std::string path, std::string contents)
      : files_(files), path_(std::move(path)), contents_(std::move(contents)) {}
  ~FakePreparedReplacement() override {
    if (!committed_) files_.operations.push_back("drop " + path_);
  }
  int commitIfCurrent(const std::string& watchedPath, const FileVersion& expected,
                      std::unique_ptr<FileVersion>* written) override {
    committed_ = true;
    return files_.replaceFileIfCurrentWith(
        path_, [this](ByteSink& sink) { sink.append(contents_); }, watchedPath, expected, {},
        written);
  }

 private:
  FakeFileSystem& files_;
  std::string path_;
  std::string contents_;
  bool committed_ = false;
};

}  // namespace

int FakeFileSystem::prepareReplacementWith(const std::string& path,
                                           const ContentWriter& writeContents,
                                           std::unique_ptr<PreparedReplacement>* prepared) {
  prepared->reset();
  operations.push_back("prepare " + path);
  if (int failure = pathFailure(path)) return failure;
  std::string contents;
  if (int failure = makeContents(writeContents, &contents)) return failure;
  *prepared = std::make_unique<FakePreparedReplacement>(*this, path, std::move(contents));
  return kOk;
}

void FakeFileSystem::removeStaleTemporaries(const std::vector<std::string>& paths) {
  std::string operation = "clean";
  for (const std::string& path : paths) operation += " " + path;
  operations.push_back(operation);
}

std::string FakeFileSystem::fileIdentity(const std::string& path) {
  std::string_view plain = path;
  while (plain.starts_with("./")) plain.remove_prefix(2);
  std::string identity(plain);
  for (const auto& [a, b] : sameFiles) {
    if (identity == a || identity == b) return std::min(a, b);
  }
  return identity;
}

int FakeFileSystem::readFile(const std::string& path, std::size_t limit, std::string* contents) {
  operations.push_back("read " + path);
  contents->clear();
  if (int failure = pathFailure(path)) return failure;
  auto file = files.find(path);
  if (file == files.end()) return kFileNotFound;
  *contents = file->second.substr(0, limit);
  return kOk;
}

int FakeFileSystem::replaceFileWith(const std::string& path, const ContentWriter& writeContents) {
  operations.push_back("replace " + path);
  return replaceWith(path, writeContents);
}

int FakeFileSystem::replaceOwnFile(const std::string& path, std::string_view contents) {
  operations.push_back("replace own " + path);
  return replaceWith(path, [contents](ByteSink& sink) { sink.append(contents); });
}

RefusedLink FakeFileSystem::refusedLinkOn(const std::string& path) {
  const auto refused = refusedLinks.find(path);
  return refused == refusedLinks.end() ? RefusedLink{} : refused->second;
}

int FakeFileSystem::replaceWith(const std::string& path, const ContentWriter& writeContents) {
  if (int failure = pathFailure(path)) return failure;
  std::string contents;
  if (int failure = makeContents(writeContents, &contents)) return failure;
  files[path] = std::move(contents);
  wrote(path);
  return kOk;
}

int FakeFileSystem::appendLogLine(const std::string& path, std::string_view line) {
  operations.push_back("append " + path);
  if (int failure = pathFailure(path)) return failure;
  std::string& log = files[path];
  log.resize(appendOffset(log));
  log += line;
  wrote(path);
  return kOk;
}

namespace {
class FakeLock : public FileLock {
 public:
  FakeLock(std::vector<std::string>& operations, std::set<std::string>& locked, std::string path)
      : operations_(operations), locked_(locked), path_(std::move(path)) {
    locked_.insert(path_);
  }
  ~FakeLock() override {
    locked_.erase(path_);
    operations_.push_back("unlock " + path_);
  }

 private:
  std::vector<std::string>& operations_;
  std::set<std::string>& locked_;
  std::string path_;
};
}  // namespace

ListTurn FakeFileSystem::lockList(const std::string& path, std::chrono::milliseconds) {
  operations.push_back("lock " + path);
  ListTurn turn;
  // The lock file goes beside the list: it cannot be made where the list's
  // directory is missing.
  const int failure = pathFailure(path);
  if (failure != kBadFileName && failure != kPathNotFound && lockedLists_.count(path) == 0) {
    turn.lock = std::make_unique<FakeLock>(operations, lockedLists_, path);
  }
  return turn;
}

void FakeConsole::streamWrite(std::string_view bytes) {
  events.push_back("stream:" + std::string(bytes));
}

void FakeConsole::clearScreen() { events.push_back("clear"); }

void FakeConsole::writeMessage(std::string_view text) {
  events.push_back("message:" + std::string(text));
}

std::string FakeConsole::pollKey() {
  ++polls;
  if (keys.empty()) return "";
  std::string key = keys.front();
  keys.pop_front();
  return key;
}

bool FakeConsole::keyboardEnded() { return endWhenKeysRunOut && keys.empty(); }

void FakeConsole::discardTypedAhead() { events.push_back("discard"); }

bool FakeSpeaker::tone(int hertz, std::chrono::nanoseconds length) {
  if (endAfterTones == 0) return false;
  if (endAfterTones > 0) --endAfterTones;
  events.push_back(std::to_string(hertz) + " " + std::to_string(length.count()) + "ns");
  return true;
}

void FakeSerialPort::select(int portNumber) {
  calls.push_back("select " + std::to_string(portNumber));
}

void FakeSerialPort::open(PortSettings& settings) {
  calls.push_back("open");
  opened.push_back(settings);
}

void FakeSerialPort::setCarrierMode(int mode) {
  calls.push_back("setCarrierMode " + std::to_string(mode));
}

void FakeSerialPort::purgeInput() { calls.push_back("purgeInput"); }

bool FakeSerialPort::inputWaiting() {
  calls.push_back("inputWaiting");
  if (waitingByte_ < 0 && !input.empty()) {
    waitingByte_ = input.front();
    input.pop_front();
  }
  return waitingByte_ >= 0;
}

std::uint8_t FakeSerialPort::readChar() {
  calls.push_back("readChar");
  const int byte = waitingByte_;
  waitingByte_ = -1;
  return static_cast<std::uint8_t>(byte);
}

bool FakeSerialPort::carrierLost() {
  calls.push_back("carrierLost");
  ++carrierChecks_;
  return carrierLostFromCheck > 0 && carrierChecks_ >= carrierLostFromCheck;
}

void FakeSerialPort::sendText(std::string_view bytes) noexcept { sent.emplace_back(bytes); }

void FakeSerialPort::close() noexcept { calls.push_back("close"); }

Wake FakeWaiter::waitForInput(std::chrono::milliseconds limit) {
  ++waits;
  if (wake == Wake::Ending) return wake;  // at once, as on Linux
  clock_.elapsed += limit;
  return wake;
}

void FakeWaiter::pause(std::chrono::milliseconds length) {
  pauses.push_back(std::to_string(length.count()) + "ms");
  clock_.elapsed += length;
}

}  // namespace callroll::testkit
