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
  ChildSetup& input(int fd) {
    standardInput = fd;
    return *this;
  }
  ChildSetup& output(int fd) {
    standardOutput = fd;
    return *this;
  }
  ChildSetup& errors(int fd) {
    standardError = fd;
    return *this;
  }
  // Standard input and output both on fd, as a board hands a door its line.
  ChildSetup& line(int fd) { return input(fd).output(fd); }
  ChildSetup& openFileLimit(rlim_t limit) {
    openFiles = limit;
    return *this;
  }
  ChildSetup& addressSpaceLimit(rlim_t bytes) {
    addressSpace = bytes;
    return *this;
  }
  ChildSetup& inTerminalSession() {
    terminalSession = true;
    return *this;
  }
  ChildSetup& fileSizeLimit(rlim_t bytes) {
    fileSize = bytes;
    return *this;
  }
  // Descriptors 0 to 2 that the child starts with closed, as a careless board leaves them.
  ChildSetup& closed(std::vector<int> fds) {
    closedFds = std::move(fds);
    return *this;
  }
  ChildSetup& withArguments(std::vector<std::string> given) {
    arguments = std::move(given);
    return *this;
  }
  // fd becomes the child's descriptor number (3 or above), as a board hands
  // a door its socket; one at most.
  ChildSetup& handing(int fd, int number) {
    handedFd = fd;
    handedNumber = number;
    return *this;
  }
  // Runs the program as a job of a session of its own, as a board's shell
  // does (jobTerminal below).
  ChildSetup& asJobOn(int terminalFd) {
    jobTerminal = terminalFd;
    return *this;
  }
  ChildSetup& inOwnPidNamespace() {
    ownPidNamespace = true;
    return *this;
  }
  ChildSetup& withVariable(std::string name, std::string value) {
    environment.emplace_back(std::move(name), std::move(value));
    return *this;
  }

  std::string directory;            // the working directory, the board's node
  int standardInput = -1;           // -1: /dev/null
  int standardOutput = -1;          // -1: /dev/null
  int standardError = -1;           // -1: the test's own
  std::optional<rlim_t> openFiles;  // RLIMIT_NOFILE of the child alone
  std::optional<rlim_t> fileSize;   // RLIMIT_FSIZE of the child alone
  std::vector<int> closedFds;
  // RLIMIT_AS of the child alone: a run that grows without end then fails
  // instead of taking the test machine's memory.
  std::optional<rlim_t> addressSpace;
  // The child leads a new session whose controlling terminal is its
  // standard input, in the foreground, as under a board's terminal.
  bool terminalSession = false;
  std::vector<std::string> arguments;  // after the program's name
  int handedFd = -1;                   // -1: nothing but the standard descriptors
  int handedNumber = -1;
  // When >= 0: the child leads a new session with this terminal as its
  // controlling terminal and starts the program in a process group of its
  // own, in the foreground; the child then waits for it and ends as it
  // does. The program's group has a parent in the same session, in another
  // group, so it is not orphaned: the kernel delivers the stop signals
  // (SIGTSTP, SIGTTIN, SIGTTOU) to it, where it would discard them for a
  // program that shares the group of a test run without a terminal.
  int jobTerminal = -1;
  // The program runs as process 1 of a new PID namespace, as on a board
  // that gives every call its own: the same process number every call. The
  // child is then a process that waits for it and ends as it does.
  bool ownPidNamespace = false;
  // Variables (NAME, value) set for the child over the test's own.
  std::vector<std::pair<std::string, std::string>> environment;
};

// True when this process may make PID namespaces (root, as a rule).
bool pidNamespacesAllowed();

// Starts the program at once; the descriptors given stay the caller's.
// A child still running when the object goes is killed and reaped.
class ChildProcess {
 public:
  explicit ChildProcess(const ChildSetup& setup);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }
  // The program's own process: pid(), or in its own PID namespace or as a
  // job the child's child once it has started (-1 before).
  pid_t programPid() const;
  bool running();
  // To the program's own process.
  void signal(int signalNumber) const;
  // The exit status; 128 + the signal number when a signal ended it; -1 when
  // it was still running at the limit, and it is then killed.
  int waitForExit(std::chrono::milliseconds limit = std::chrono::seconds(10));
  // The child's peak resident size in KiB, once it has ended by itself.
  long peakResidentKib() const { return peakResidentKib_; }

 private:
  void reap(int status);
  // Kills the child, and the program when it is the child's child, and
  // waits for the child to end.
  void killAndWait();

  pid_t pid_ = -1;
  bool programIsGrandchild_ = false;
  std::optional<int> status_;
  long peakResidentKib_ = 0;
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
