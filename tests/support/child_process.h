#pragma once

// The built program as a child process that a test can watch, signal and
// wait for with a time limit, with chosen standard input and output, a new
// session on a terminal and a lowered limit of open files.

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace callroll::testkit {

struct ChildSetup {
  explicit ChildSetup(std::string workingDirectory) : directory(std::move(workingDirectory)) {}
  ChildSetup& input(int fd) { standardInput = fd; return *this; }
  ChildSetup& output(int fd) { standardOutput = fd; return *this; }
  // Standard input and output both on fd, as a board hands a door its line.
  ChildSetup& line(int fd) { return input(fd).output(fd); }
  ChildSetup& openFileLimit(rlim_t limit) { openFiles = limit; return *this; }
  ChildSetup& inTerminalSession() { terminalSession = true; return *this; }
  ChildSetup& fileSizeLimit(rlim_t bytes) { fileSize = bytes; return *this; }
  // Descriptors 0 to 2 that the child starts with closed, as a careless board leaves them.
  ChildSetup& closed(std::vector<int> fds) { closedFds = std::move(fds); return *this; }

  std::string directory;            // the working directory, the board's node
  int standardInput = -1;           // -1: /dev/null
  int standardOutput = -1;          // -1: /dev/null
  std::optional<rlim_t> openFiles;  // RLIMIT_NOFILE of the child alone
  std::optional<rlim_t> fileSize;   // RLIMIT_FSIZE of the child alone
  std::vector<int> closedFds;
  // The child leads a new session whose controlling terminal is its
  // standard input, in the foreground, as under a board's terminal.
  bool terminalSession = false;
};

// Starts the program at once; the descriptors given stay the caller's.
// A child still running when the object goes is killed and reaped.
class ChildProcess {
 public:
  explicit ChildProcess(const ChildSetup& setup);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }
  bool running();
  void signal(int signalNumber) const;
  // The exit status; 128 + the signal number when a signal ended it; -1 when
  // it was still running at the limit, and it is then killed.
  int waitForExit(std::chrono::milliseconds limit = std::chrono::seconds(10));

 private:
  void reap(int status);

  pid_t pid_ = -1;
  std::optional<int> status_;
};

// An unnamed file to take a child's standard output: it never shows up in a
// board directory and never fills up like a pipe nobody reads.
class CapturedOutput {
 public:
  CapturedOutput();
  ~CapturedOutput();
  CapturedOutput(const CapturedOutput&) = delete;
  CapturedOutput& operator=(const CapturedOutput&) = delete;

  int fd() const { return fd_; }
  // Everything written so far.
  std::string text() const;

 private:
  int fd_ = -1;
};

}  // namespace callroll::testkit
