#pragma once

// The door's command line. With no arguments the door runs as a board's
// door always has; the options choose the caller's line, the board
// directory and the drop file, the name the caller is listed by, ask for help or the version, or
// ask for the sysop's check of a board directory instead of a run. Parsing is pure: nothing is read
// or opened here.

#include <chrono>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace callroll {

// The longest --lock-wait: boards end a door long before.
inline constexpr std::chrono::seconds kLongestLockWait{600};

// Where --connect reaches the board: the port it opened for this call, on
// a numeric IPv4 or IPv6 address.
struct ConnectTarget {
  std::string host = "127.0.0.1";
  int port = 0;  // 1 to 65535

  bool operator==(const ConnectTarget&) const = default;
};

struct CommandLine {
  enum class Action { Run, Help, Version, Usage, Check };
  Action action = Action::Run;
  // --socket: the caller's connected socket, inherited on this descriptor.
  std::optional<int> socketDescriptor;
  // --connect: the caller's line is a connection the door makes to the board.
  std::optional<ConnectTarget> connectTarget;
  // --door32: the DOOR32.SYS file that names the caller's line (unless
  // --socket does), and the caller too when the drop file cannot be read.
  std::optional<std::string> door32Path;
  // --dir: the board directory to run (or check) in instead of the current one.
  std::optional<std::string> boardDirectory;
  // --drop: the drop file of this call, in place of configuration line 2.
  std::optional<std::string> dropPath;
  // --handle: the caller is listed by handle where the drop file has one.
  bool useHandle = false;
  // --lock-wait: how long a run waits for the other nodes' turns on the
  // list before it leaves its caller pending (RunOptions::listLockLimit).
  std::optional<std::chrono::seconds> lockWait;
  // For Action::Usage: what was wrong, one line without a line end.
  std::string error;

  bool operator==(const CommandLine&) const = default;
};

// arguments excludes the program's name. An unknown option, a missing or bad
// value (an empty path among them) or an argument that is no option gives
// Action::Usage with the error; --help and --version win over everything
// else. Every option combines with every other.
CommandLine parseCommandLine(std::span<const std::string_view> arguments);

// The options, one per line, for --help and after a usage error.
std::string usageText();

// "callroll <version>" and a line end.
std::string versionText();

}  // namespace callroll
