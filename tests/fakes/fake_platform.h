#pragma once

// In-memory stand-ins for every platform interface. Each records what the
// run did with it, in order, so that a test compares a whole transcript in
// one assertion. File failures are injected by the wrapper the bundle puts
// in front of the file system (fault_injecting_file_system.h), which wraps
// the Linux one just as well.

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "fakes/fault_injecting_file_system.h"
#include "platform/platform.h"

namespace callroll::testkit {

class FakeClock : public Clock {
 public:
  LocalTime localTime() override { return time; }
  std::chrono::milliseconds monotonic() override { return elapsed; }

  LocalTime time{1, 5, 21, 5};
  std::chrono::milliseconds elapsed{0};
};

class FakeFileSystem : public FileSystem {
 public:
  [[nodiscard]] int readFile(const std::string& path, std::size_t limit,
                             std::string* contents) override;
  // The path with any leading "./" dropped; two paths that sameFiles pairs
  // (as links would) share the first of them in order.
  std::string fileIdentity(const std::string& path) override;
  std::string listLockFile(const std::string& listPath) override { return listPath + ".lock"; }
  [[nodiscard]] int readFileVersion(const std::string& path, std::size_t limit,
                                    std::string* contents,
                                    std::unique_ptr<FileVersion>* version) override;
  [[nodiscard]] int replaceFileWith(const std::string& path,
                                    const ContentWriter& writeContents) override;
  [[nodiscard]] int replaceFileIfCurrentWith(const std::string& path,
                                             const ContentWriter& writeContents,
                                             const std::string& watchedPath,
                                             const FileVersion& expected,
                                             const std::vector<std::string>& takenIn,
                                             std::unique_ptr<FileVersion>* written) override;
  // Composes the content at once; committing it is a checked replacement
  // with that content.
  [[nodiscard]] int prepareReplacementWith(const std::string& path,
                                           const ContentWriter& writeContents,
                                           std::unique_ptr<PreparedReplacement>* prepared) override;
  [[nodiscard]] int replaceOwnFile(const std::string& path, std::string_view contents) override;
  // What refusedLinks holds for path.
  RefusedLink refusedLinkOn(const std::string& path) override;
  void removeStaleTemporaries(const std::vector<std::string>& paths) override;
  // An entry is the file pendingPath(listPath, n), n counting the entries
  // left.
  [[nodiscard]] int leavePendingEntry(const std::string& listPath, std::string_view file) override;
  std::vector<PendingEntry> pendingEntries(const std::string& listPath) override;
  // Where the pending entries of the list at listPath lie: below
  // listPath + ".pending/", named by a 6-digit number.
  static std::string pendingPath(const std::string& listPath);
  static std::string pendingPath(const std::string& listPath, int number);
  [[nodiscard]] int appendLogLine(const std::string& path, std::string_view line) override;
  ListTurn lockList(const std::string& path, std::chrono::milliseconds limit) override;

  // Writes path as another node would: a new version, and nothing recorded.
  void putFile(const std::string& path, std::string contents);

  // The files by path. A path's directory is what stands before its last
  // "/"; one without is the current directory, which is always there.
  // Another directory is there when it is listed in directories or a file
  // lies in it (or below it). As on Linux, a path whose directory is missing
  // is 76 to read or write, and an empty path or one holding a NUL is 64.
  std::map<std::string, std::string> files;
  std::set<std::string> directories;
  // The links that refusedLinkOn names, by the path it is asked about; the
  // failure they cause is injected apart from them.
  std::map<std::string, RefusedLink> refusedLinks;
  // Pairs of paths that name one file, as links or hard links would make them.
  std::set<std::pair<std::string, std::string>> sameFiles;
  // Other nodes between this run's read and its writes: before the check of
  // each checked replacement the next of these runs (an empty one: nothing).
  std::deque<std::function<void()>> beforeChecks;
  // "read PATH", "replace PATH", "replace own PATH", "keep PATH" (a checked
  // replacement that found a newer version, or an entry to take in gone,
  // and wrote nothing), "take PATH" (a pending entry removed once the
  // replacement that took it in stood), "prepare PATH" (its commit is
  // "replace PATH" or "keep PATH"), "drop PATH" (a prepared replacement
  // dropped uncommitted), "clean PATH PATH...", "append PATH", "lock PATH",
  // "unlock PATH", "pend PATH" (an entry left pending at PATH). A look at
  // the pending entries is not recorded, nor an operation that a failure
  // injected in front of the fake kept from it.
  std::vector<std::string> operations;

 private:
  bool isDirectory(const std::string& path) const;
  // 64 for an unusable path, 76 when its directory is missing, 75 when it
  // is a directory; else kOk.
  int pathFailure(const std::string& path) const;
  // The version of what path holds now: -1 when missing. Every write makes
  // a new one; a file put into files directly is version 0.
  long versionOf(const std::string& path) const;
  void wrote(const std::string& path);
  // A replacement's write, once recorded.
  int replaceWith(const std::string& path, const ContentWriter& writeContents);
  // The content made into *bytes as a write makes it: kOk, or 7 when it
  // cannot be.
  static int makeContents(const ContentWriter& writeContents, std::string* bytes);
  long lastVersion_ = 0;
  std::map<std::string, long> versions_;
  std::set<std::string> lockedLists_;
  int pendingLeft_ = 0;
};

class FakeConsole : public Console {
 public:
  void streamWrite(std::string_view bytes) override;
  void clearScreen() override;
  void writeMessage(std::string_view text) override;
  void tellBoard(std::string_view line) override { boardLines.emplace_back(line); }
  std::string pollKey() override;
  bool keyboardEnded() override;
  void discardTypedAhead() override;
  bool interactive() override { return isInteractive; }

  // "stream:BYTES", "clear", "message:TEXT", in order.
  std::vector<std::string> events;
  // One element per tellBoard call.
  std::vector<std::string> boardLines;
  // Answers to successive polls; an empty element is a poll that finds no key.
  std::deque<std::string> keys;
  // When set, the keyboard ends once the scripted keys have been taken.
  bool endWhenKeysRunOut = false;
  bool isInteractive = false;
  int polls = 0;
};

class FakeSpeaker : public Speaker {
 public:
  bool tone(int hertz, std::chrono::nanoseconds length) override;
  void silence() override { events.push_back("silence"); }

  // "3000 27462700ns" per tone, "silence".
  std::vector<std::string> events;
  // When >= 0, the process is told to end after this many tones.
  int endAfterTones = -1;
};

class FakeSerialPort : public SerialPort {
 public:
  void select(int portNumber) override;
  void open(PortSettings& settings) override;
  PortOpenFailure openFailure() const override { return failure; }
  void setCarrierMode(int mode) override;
  void purgeInput() override;
  bool inputWaiting() override;
  std::uint8_t readChar() override;
  bool carrierLost() override;
  void sendText(std::string_view bytes) noexcept override;
  void close() noexcept override;

  // Every call but sendText, in order: "select 1", "open", "setCarrierMode 2",
  // "purgeInput", "inputWaiting", "readChar", "carrierLost", "close".
  std::vector<std::string> calls;
  // One element per sendText call.
  std::vector<std::string> sent;
  std::vector<PortSettings> opened;
  // Answers to successive inputWaiting calls: -1 nothing waits, else the byte.
  std::deque<int> input;
  // The carrier reads as lost from the n-th carrierLost call on (1-based); 0 never.
  int carrierLostFromCheck = 0;
  // What openFailure answers: the device that could not be opened.
  PortOpenFailure failure;

 private:
  int carrierChecks_ = 0;
  int waitingByte_ = -1;
};

class FakeWaiter : public Waiter {
 public:
  explicit FakeWaiter(FakeClock& clock) : clock_(clock) {}
  Wake waitForInput(std::chrono::milliseconds limit) override;
  void pause(std::chrono::milliseconds length) override;

  int waits = 0;
  // What every wait for input answers.
  Wake wake = Wake::Input;
  std::vector<std::string> pauses;

 private:
  FakeClock& clock_;
};

// The whole bundle, ready to hand to the run; its file system is the fake
// behind the wrapper that injects failures.
struct FakePlatform {
  FakeFileSystem files;
  FaultInjectingFileSystem faults{files};
  FakeConsole console;
  FakeClock clock;
  FakeSpeaker speaker;
  FakeSerialPort port;
  FakeWaiter waiter{clock};
  Platform platform{faults, console, clock, speaker, port, waiter};
};

}  // namespace callroll::testkit
