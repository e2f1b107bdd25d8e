#include "run/command_line.h"

#include <arpa/inet.h>

#include <algorithm>
#include <utility>

#include "core/text.h"
#include "run/version.h"

namespace callroll {
namespace {

// A descriptor number: decimal digits alone, no sign or blanks.
bool readDescriptor(std::string_view text, int& descriptor) {
  descriptor = wholeNumber(text);
  return descriptor >= 0;
}

bool applySocket(CommandLine& line, std::string_view value) {
  int descriptor = 0;
  if (!readDescriptor(value, descriptor)) return false;
  line.socketDescriptor = descriptor;
  return true;
}

// A numeric IPv4 or IPv6 address: the door is linked statically and looks
// up no host names.
bool numericAddress(const std::string& host) {
  in6_addr address{};
  return inet_pton(AF_INET, host.c_str(), &address) == 1 ||
         inet_pton(AF_INET6, host.c_str(), &address) == 1;
}

// "[HOST:]PORT"; an IPv6 address goes in brackets, so that its own colons
// are not taken for the port's.
bool applyConnect(CommandLine& line, std::string_view value) {
  ConnectTarget target;
  const std::size_t colon = value.rfind(':');
  if (colon != std::string_view::npos) {
    std::string_view host = value.substr(0, colon);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
      host = host.substr(1, host.size() - 2);
    } else if (host.find(':') != std::string_view::npos) {
      return false;
    }
    target.host = std::string(host);
    if (!numericAddress(target.host)) return false;
    value.remove_prefix(colon + 1);
  }
  constexpr int kHighestPort = 65535;
  target.port = wholeNumber(value);
  if (target.port < 1 || target.port > kHighestPort) return false;
  line.connectTarget = std::move(target);
  return true;
}

bool applyDoor32(CommandLine& line, std::string_view value) {
  if (value.empty()) return false;
  line.door32Path = std::string(value);
  return true;
}

bool applyCheck(CommandLine& line, std::string_view) {
  if (line.action == CommandLine::Action::Run) line.action = CommandLine::Action::Check;
  return true;
}

bool applyDir(CommandLine& line, std::string_view value) {
  if (value.empty()) return false;
  line.boardDirectory = std::string(value);
  return true;
}

bool applyDrop(CommandLine& line, std::string_view value) {
  if (value.empty()) return false;
  line.dropPath = std::string(value);
  return true;
}

bool applyLockWait(CommandLine& line, std::string_view value) {
  const int seconds = wholeNumber(value);
  if (seconds < 1 || seconds > kLongestLockWait.count()) return false;
  line.lockWait = std::chrono::seconds(seconds);
  return true;
}

bool applyHandle(CommandLine& line, std::string_view) {
  line.useHandle = true;
  return true;
}

bool applyHelp(CommandLine& line, std::string_view) {
  line.action = CommandLine::Action::Help;
  return true;
}

bool applyVersion(CommandLine& line, std::string_view) {
  if (line.action != CommandLine::Action::Help) line.action = CommandLine::Action::Version;
  return true;
}

struct Option {
  std::string_view longName;                            // after "--"
  char shortName;                                       // after "-"; 0 for none
  std::string_view valueName;                           // empty: the option takes no value
  bool (*apply)(CommandLine&, std::string_view value);  // false: a bad value
  std::string_view help;
};

// Adding an option is adding a row.
constexpr Option kOptions[] = {
    {"socket", 's', "N", applySocket, "the caller is on the connected socket on descriptor N"},
    {"connect", 0, "[HOST:]PORT", applyConnect,
     "connect to the board's PORT (HOST an address, 127.0.0.1 unless given)"},
    {"door32", 0, "PATH", applyDoor32, "the caller's line is the one DOOR32.SYS at PATH names"},
    {"check", 0, "", applyCheck, "report on the board directory instead of running"},
    {"dir", 0, "PATH", applyDir, "run (or --check) in the board directory PATH"},
    {"drop", 0, "PATH", applyDrop, "the caller's drop file, in place of configuration line 2"},
    {"lock-wait", 0, "N", applyLockWait, "wait up to N seconds (30) for the other nodes' turns"},
    {"handle", 0, "", applyHandle, "list the caller by handle where the drop file has one"},
    {"help", 'h', "", applyHelp, "show this help and exit"},
    {"version", 0, "", applyVersion, "show the version and exit"},
};

const Option* findLong(std::string_view name) {
  for (const Option& option : kOptions) {
    if (option.longName == name) return &option;
  }
  return nullptr;
}

const Option* findShort(char name) {
  for (const Option& option : kOptions) {
    if (option.shortName != 0 && option.shortName == name) return &option;
  }
  return nullptr;
}

std::string quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

// Reads one option starting at arguments[index] and moves index past it and
// its value; the first fault goes to error.
void readOption(std::span<const std::string_view> arguments, std::size_t& index, CommandLine& line,
                std::string& error) {
  const std::string_view argument = arguments[index++];
  const Option* option = nullptr;
  std::optional<std::string_view> value;
  if (argument.starts_with("--")) {
    const std::string_view body = argument.substr(2);
    const std::size_t equals = body.find('=');
    option = findLong(body.substr(0, equals));
    if (equals != std::string_view::npos) value = body.substr(equals + 1);
  } else if (argument.size() >= 2 && argument[0] == '-') {
    option = findShort(argument[1]);
    if (argument.size() > 2) value = argument.substr(2);
  } else {
    if (error.empty()) error = "unexpected argument " + quoted(argument);
    return;
  }
  if (option == nullptr) {
    if (error.empty()) error = "unknown option " + quoted(argument);
    return;
  }
  const bool takesValue = !option->valueName.empty();
  if (!takesValue && value) {
    if (error.empty()) error = "option " + quoted(argument) + " takes no value";
    return;
  }
  if (takesValue && !value) {
    if (index == arguments.size()) {
      if (error.empty()) error = "option " + quoted(argument) + " needs a value";
      return;
    }
    value = arguments[index++];
  }
  if (!option->apply(line, value.value_or("")) && error.empty()) {
    error = "bad value " + quoted(*value) + " for " + quoted(argument);
  }
}

}  // namespace

CommandLine parseCommandLine(std::span<const std::string_view> arguments) {
  CommandLine line;
  std::string error;
  for (std::size_t index = 0; index < arguments.size();) {
    readOption(arguments, index, line, error);
  }
  if (line.action == CommandLine::Action::Help || line.action == CommandLine::Action::Version) {
    return line;
  }
  if (!error.empty()) {
    CommandLine usage;
    usage.action = CommandLine::Action::Usage;
    usage.error = error;
    return usage;
  }
  return line;
}

std::string usageText() {
  std::string text =
      "Usage: callroll [OPTION]...\n"
      "Last-callers door: run by the board once per call, in the node's directory.\n"
      "Without options the caller's line is COM<n> in that directory or, where\n"
      "there is none, the door's standard input and output.\n\n";
  for (const Option& option : kOptions) {
    std::string left = option.shortName != 0 ? std::string("  -") + option.shortName + ", "
                                             : std::string("      ");
    left.append("--").append(option.longName);
    if (!option.valueName.empty()) left.append("=").append(option.valueName);
    left.resize(std::max<std::size_t>(left.size() + 2, 22), ' ');
    text.append(left).append(option.help).append("\n");
  }
  return text;
}

std::string versionText() { return std::string("callroll ") + kVersion + "\n"; }

}  // namespace callroll
