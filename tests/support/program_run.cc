#include "support/program_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace callroll::testkit {

std::string programPath() {
  const char* path = std::getenv("CALLROLL_BINARY");
  if (path == nullptr) throw std::runtime_error("CALLROLL_BINARY is not set");
  return path;
}

ProgramResult runProgram(const std::string& directory, std::chrono::seconds limit) {
  return runProgram(directory, {}, {}, limit);
}

namespace {

// Runs command (a program's path and its arguments) as runProgram runs the
// door.
ProgramResult runCommand(const std::string& directory, const std::vector<std::string>& command,
                         const EnvironmentSettings& environment, std::chrono::seconds limit) {
  std::vector<char*> argv;
  for (const std::string& argument : command) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  const pid_t child = fork();
  if (child == 0) {
    const int devNull = open("/dev/null", O_RDONLY);
    dup2(devNull, 0);
    dup2(out[1], 1);
    if (chdir(directory.c_str()) != 0) _exit(127);
    for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(out[1]);
  ProgramResult result;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  bool endOfOutput = false;
  while (!endOfOutput) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd reading{out[0], POLLIN, 0};
    if (poll(&reading, 1, static_cast<int>(left.count())) <= 0) continue;
    char buffer[4096];
    const ssize_t got = read(out[0], buffer, sizeof buffer);
    endOfOutput = got <= 0;
    if (got > 0) result.output.append(buffer, static_cast<std::size_t>(got));
  }
  close(out[0]);
  if (!endOfOutput) kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  if (endOfOutput && WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
  return result;
}

std::vector<std::string> programCommand(const std::vector<std::string>& arguments) {
  std::vector<std::string> command{std::filesystem::absolute(programPath()).string()};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return command;
}

}  // namespace

ProgramResult runProgram(const std::string& directory, const std::vector<std::string>& arguments,
                         const EnvironmentSettings& environment, std::chrono::seconds limit) {
  return runCommand(directory, programCommand(arguments), environment, limit);
}

std::string setprivPath() {
  for (const char* path : {"/usr/bin/setpriv", "/bin/setpriv"}) {
    if (access(path, X_OK) == 0) return path;
  }
  return "";
}

ProgramResult runProgramAs(unsigned user, const std::string& directory,
                           const std::vector<std::string>& arguments) {
  const std::string id = std::to_string(user);
  std::vector<std::string> command{setprivPath(), "--reuid=" + id, "--regid=" + id,
                                   "--clear-groups", "--"};
  const std::vector<std::string> program = programCommand(arguments);
  command.insert(command.end(), program.begin(), program.end());
  return runCommand(directory, command, {}, std::chrono::seconds(20));
}

}  // namespace callroll::testkit
