#pragma once

// The command line of callroll-view:
//
//   callroll-view [--codes=show|skip] [--html | --json] [-o FILE] BULLETIN
//   callroll-view --help | --version
//
// Options and the bulletin may come in any order; "--" ends the options.
// --codes and --output take their value after "=" or as the next argument.
// The control code line is shown on a terminal and left out of an HTML page
// unless --codes says otherwise.

#include <span>
#include <string>
#include <string_view>

#include "viewer/control_code_line.h"

namespace callroll {

struct ViewerOptions {
  std::string bulletinPath;
  ControlCodeLine controlCodeLine = ControlCodeLine::Show;
  bool html = false;
  bool json = false;       // the list as data (json_rendering.h)
  std::string outputPath;  // empty: standard output
  bool help = false;       // set: nothing else was read
  bool version = false;    // set: nothing else was read
};

// The options, or a one-line message saying what is wrong with them.
struct ParsedOptions {
  ViewerOptions options;
  std::string error;  // empty when the options are sound
};

ParsedOptions parseViewerOptions(std::span<const std::string_view> arguments);

// The text --help prints.
std::string viewerUsage();

// The text --version prints: "callroll-view", the version and a line end.
std::string viewerVersionText();

}  // namespace callroll
