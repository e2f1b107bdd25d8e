#include "viewer/viewer_options.h"

#include <optional>

#include "viewer/version.h"

namespace callroll {
namespace {

// Reads the arguments one by one; each step either takes what it needs or
// records the first error.
class OptionReader {
 public:
  explicit OptionReader(std::span<const std::string_view> arguments) : arguments_(arguments) {}

  ParsedOptions read() {
    bool optionsEnded = false;
    while (next_ < arguments_.size() && parsed_.error.empty() && !finished()) {
      const std::string_view argument = arguments_[next_++];
      if (optionsEnded || argument == "-" || !argument.starts_with('-')) {
        takeBulletin(argument);
      } else if (argument == "--") {
        optionsEnded = true;
      } else {
        takeOption(argument);
      }
    }
    if (parsed_.error.empty() && !finished() && parsed_.options.bulletinPath.empty()) {
      parsed_.error = "no bulletin file given";
    }
    if (parsed_.error.empty() && parsed_.options.html && parsed_.options.json) {
      parsed_.error = "--html and --json each make the whole output: choose one";
    }
    // A web page is for callers: the head code meant for the board stays out
    // unless asked for.
    if (!codesGiven_ && parsed_.options.html)
      parsed_.options.controlCodeLine = ControlCodeLine::Skip;
    return parsed_;
  }

 private:
  // --help and --version answer at once, whatever follows them.
  bool finished() const { return parsed_.options.help || parsed_.options.version; }

  void takeBulletin(std::string_view argument) {
    if (!parsed_.options.bulletinPath.empty()) {
      parsed_.error = "only one bulletin file can be shown at a time";
    } else if (argument.empty()) {
      parsed_.error = "the bulletin file name is empty";
    } else {
      parsed_.options.bulletinPath = argument;
    }
  }

  void takeOption(std::string_view argument) {
    const std::size_t equals = argument.find('=');
    const std::string_view name = argument.substr(0, equals);
    const std::optional<std::string_view> attached =
        equals == std::string_view::npos ? std::nullopt
                                         : std::optional(argument.substr(equals + 1));
    if ((name == "--help" || name == "-h") && !attached) {
      parsed_.options.help = true;
    } else if (name == "--version" && !attached) {
      parsed_.options.version = true;
    } else if (name == "--html" && !attached) {
      parsed_.options.html = true;
    } else if (name == "--json" && !attached) {
      parsed_.options.json = true;
    } else if (name == "--codes") {
      if (const auto value = valueOf(name, attached)) takeCodes(*value);
    } else if (name == "--output" || (name == "-o" && !attached)) {
      if (const auto value = valueOf(name, attached)) takeOutput(*value);
    } else {
      parsed_.error = "unknown option '" + std::string(argument) + "'";
    }
  }

  std::optional<std::string_view> valueOf(std::string_view name,
                                          std::optional<std::string_view> attached) {
    if (attached) return attached;
    if (next_ < arguments_.size()) return arguments_[next_++];
    parsed_.error = std::string(name) + " needs a value";
    return std::nullopt;
  }

  void takeCodes(std::string_view value) {
    codesGiven_ = true;
    if (value == "show") {
      parsed_.options.controlCodeLine = ControlCodeLine::Show;
    } else if (value == "skip") {
      parsed_.options.controlCodeLine = ControlCodeLine::Skip;
    } else {
      parsed_.error = "--codes takes show or skip, not '" + std::string(value) + "'";
    }
  }

  void takeOutput(std::string_view value) {
    if (value.empty()) {
      parsed_.error = "the output file name is empty";
    } else {
      parsed_.options.outputPath = value;
    }
  }

  std::span<const std::string_view> arguments_;
  std::size_t next_ = 0;
  bool codesGiven_ = false;
  ParsedOptions parsed_;
};

}  // namespace

ParsedOptions parseViewerOptions(std::span<const std::string_view> arguments) {
  return OptionReader(arguments).read();
}

std::string viewerUsage() {
  return "Usage: callroll-view [OPTION]... BULLETIN\n"
         "Shows a CALLROLL bulletin (the colour or the plain variant) as a caller's\n"
         "ANSI terminal shows it: code page 437 as UTF-8, the colours kept.\n"
         "A BULLETIN of - is read from standard input.\n"
         "\n"
         "  --codes=show   show the control code line, its head code and control\n"
         "                 bytes as text (^B, ^[ for ESC); the default on a terminal\n"
         "  --codes=skip   leave the control code line out; the default for --html\n"
         "  --html         write a self-contained HTML page instead, in colour,\n"
         "                 titled with the board name from the bulletin's title\n"
         "  --json         write the list of callers as JSON instead (its fields are\n"
         "                 in the manual page); a damaged list is an error\n"
         "  -o, --output=FILE  write to FILE instead of standard output\n"
         "  -h, --help     show this help and exit\n"
         "      --version  show the version and exit\n"
         "\n"
         "Exit status: 0 when shown, 1 when a file cannot be read or written\n"
         "or, with --json, holds a damaged list, 2 for a wrong command line.\n";
}

std::string viewerVersionText() { return std::string("callroll-view ") + kVersion + "\n"; }

}  // namespace callroll
