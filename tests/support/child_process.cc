#include "support/child_process.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string_view>
#include <thread>

#include "support/program_run.h"

namespace callroll::testkit {
namespace {

constexpr std::chrono::milliseconds kReapPause{2};

// Between fork and exec only async-signal-safe calls: the test process has
// threads (the pseudo-terminal readers).
[[noreturn]] void becomeProgram(const ChildSetup& setup, char* const* argv, char* const* envp) {
  const int devNull = open("/dev/null", O_RDWR);
  if (dup2(setup.standardInput >= 0 ? setup.standardInput : devNull, 0) < 0) _exit(126);
  if (dup2(setup.standardOutput >= 0 ? setup.standardOutput : devNull, 1) < 0) _exit(126);
  if (setup.standardError >= 0 && dup2(setup.standardError, 2) < 0) _exit(126);
  // Nothing else of the test process: what a board hands a door is its three
  // standard descriptors (and a socket it names), and a stray one would count
  // against a lowered limit.
  if (setup.jobTerminal >= 0 && (setsid() < 0 || ioctl(setup.jobTerminal, TIOCSCTTY, 0) != 0)) {
    _exit(126);
  }
  const auto handed = static_cast<unsigned>(setup.handedNumber);
  if (setup.handedFd >= 0) {
    if (setup.handedFd == setup.handedNumber) {
      if (fcntl(setup.handedFd, F_SETFD, 0) != 0) _exit(126);
    } else if (dup2(setup.handedFd, setup.handedNumber) < 0) {
      _exit(126);
    }
    if (handed > 3) close_range(3, handed - 1, 0);
    close_range(handed + 1, ~0U, 0);
  } else {
    close_range(3, ~0U, 0);
  }
  if (setup.terminalSession && (setsid() < 0 || ioctl(0, TIOCSCTTY, 0) != 0)) _exit(126);
  if (setup.openFiles) {
    const rlimit limit{*setup.openFiles, *setup.openFiles};
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0) _exit(126);
  }
  if (setup.addressSpace) {
    const rlimit limit{*setup.addressSpace, *setup.addressSpace};
    if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(126);
  }
  if (setup.fileSize) {
    const rlimit limit{*setup.fileSize, *setup.fileSize};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
  }
  if (chdir(setup.directory.c_str()) != 0) _exit(126);
  for (int fd : setup.closedFds) close(fd);
  if (setup.ownPidNamespace) {
    if (unshare(CLONE_NEWPID) != 0) _exit(125);
    const pid_t first = fork();
    if (first < 0) _exit(125);
    if (first > 0) {
      int status = 0;
      while (waitpid(first, &status, 0) < 0) continue;
      _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    }
  }
  if (setup.jobTerminal >= 0) {
    const pid_t job = fork();
    if (job < 0) _exit(125);
    if (job == 0) {
      if (setpgid(0, 0) != 0) _exit(125);
    } else {
      setpgid(job, job);  // whichever of the two comes first
      const int terminal = open("/dev/tty", O_RDWR | O_CLOEXEC);
      if (terminal >= 0) tcsetpgrp(terminal, job);
      int status = 0;
      while (waitpid(job, &status, 0) < 0) continue;
      _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    }
  }
  execve(argv[0], argv, envp);
  _exit(127);
}

// The test's own environment with the setup's variables set over it.
std::vector<std::string> environmentOf(const ChildSetup& setup) {
  std::vector<std::string> variables;
  for (char** variable = environ; *variable != nullptr; ++variable) {
    const std::string_view entry(*variable);
    const std::string_view name = entry.substr(0, entry.find('='));
    bool replaced = false;
    for (const auto& given : setup.environment) replaced = replaced || given.first == name;
    if (!replaced) variables.emplace_back(entry);
  }
  for (const auto& [name, value] : setup.environment) variables.push_back(name + "=" + value);
  return variables;
}

}  // namespace

ChildProcess::ChildProcess(const ChildSetup& setup)
    : programIsGrandchild_(setup.ownPidNamespace || setup.jobTerminal >= 0) {
  std::vector<std::string> words{std::filesystem::absolute(programPath()).string()};
  words.insert(words.end(), setup.arguments.begin(), setup.arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::vector<std::string> variables = environmentOf(setup);
  std::vector<char*> envp;
  for (std::string& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) becomeProgram(setup, argv.data(), envp.data());
}

bool pidNamespacesAllowed() {
  const pid_t child = fork();
  if (child == 0) _exit(unshare(CLONE_NEWPID) == 0 ? 0 : 1);
  int status = 1;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

pid_t ChildProcess::programPid() const {
  if (!programIsGrandchild_) return pid_;
  const std::string children =
      "/proc/" + std::to_string(pid_) + "/task/" + std::to_string(pid_) + "/children";
  pid_t program = -1;
  std::ifstream(children) >> program;
  return program;
}

ChildProcess::~ChildProcess() {
  if (!status_) killAndWait();
}

void ChildProcess::killAndWait() {
  if (const pid_t program = programIsGrandchild_ ? programPid() : -1; program > 0) {
    kill(program, SIGKILL);
  }
  kill(pid_, SIGKILL);
  int status = 0;
  waitpid(pid_, &status, 0);
}

void ChildProcess::reap(int status) {
  status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool ChildProcess::running() {
  if (status_) return false;
  int status = 0;
  rusage usage{};
  if (wait4(pid_, &status, WNOHANG, &usage) == pid_) {
    reap(status);
    peakResidentKib_ = usage.ru_maxrss;
  }
  return !status_;
}

void ChildProcess::signal(int signalNumber) const {
  if (status_) return;
  if (const pid_t program = programPid(); program > 0) kill(program, signalNumber);
}

int ChildProcess::waitForExit(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (running()) {
    if (std::chrono::steady_clock::now() >= deadline) {
      killAndWait();
      status_ = -1;
      return -1;
    }
    std::this_thread::sleep_for(kReapPause);
  }
  return *status_;
}

CapturedOutput::CapturedOutput() {
  fd_ = memfd_create("callroll-output", MFD_CLOEXEC);
  if (fd_ < 0) throw std::runtime_error("memfd_create failed");
}

CapturedOutput::~CapturedOutput() { close(fd_); }

std::string CapturedOutput::text() const {
  std::string text;
  char buffer[4096];
  for (off_t offset = 0;;) {
    const ssize_t got = pread(fd_, buffer, sizeof buffer, offset);
    if (got <= 0) return text;
    text.append(buffer, static_cast<std::size_t>(got));
    offset += got;
  }
}

}  // namespace callroll::testkit
