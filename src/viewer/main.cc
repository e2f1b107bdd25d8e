// callroll-view: shows a bulletin on the sysop's terminal, writes it as an
// HTML page or writes its list of callers as JSON. Only wires the command
// line to the renderings and the files.

#include <unistd.h>

#include <string>
#include <string_view>
#include <vector>

#include "core/text_lines.h"
#include "viewer/bulletin_title.h"
#include "viewer/caller_list.h"
#include "viewer/control_code_line.h"
#include "viewer/html_rendering.h"
#include "viewer/json_rendering.h"
#include "viewer/list_time.h"
#include "viewer/terminal_rendering.h"
#include "viewer/viewer_files.h"
#include "viewer/viewer_options.h"

namespace {

constexpr int kShown = 0;
constexpr int kFileFailed = 1;  // also a damaged list for --json
constexpr int kWrongCommandLine = 2;

int complain(const std::string& message, int status) {
  const std::string line = "callroll-view: " + message + "\n";
  (void)!::write(STDERR_FILENO, line.data(), line.size());
  return status;
}

std::string baseName(const std::string& path) {
  if (path == "-") return "standard input";
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  const callroll::ParsedOptions parsed = callroll::parseViewerOptions(arguments);
  if (!parsed.error.empty()) {
    return complain(parsed.error + "\nTry 'callroll-view --help' for more information.",
                    kWrongCommandLine);
  }
  const callroll::ViewerOptions& options = parsed.options;
  if (options.help || options.version) {
    const std::string text = options.help ? callroll::viewerUsage() : callroll::viewerVersionText();
    return callroll::writeOutput("", "", text).empty() ? kShown : kFileFailed;
  }

  const callroll::FileContents file = callroll::readWholeFile(options.bulletinPath);
  if (!file.error.empty()) return complain(options.bulletinPath + ": " + file.error, kFileFailed);
  // A board shows a text file up to its end-of-file mark, as the door reads it.
  const std::string_view text =
      std::string_view(file.bytes).substr(0, file.bytes.find(callroll::kEndOfFileMark));
  std::string output;
  if (options.json) {
    const callroll::CallerListReading reading = callroll::readCallerList(text);
    if (!reading.error.empty()) {
      return complain(options.bulletinPath + ": " + reading.error, kFileFailed);
    }
    output = callroll::renderJson(
        reading.list, file.modified ? callroll::isoListTime(*file.modified) : std::string());
  } else {
    const std::string shown = callroll::withControlCodeLine(text, options.controlCodeLine);
    output =
        options.html
            ? callroll::renderHtml(
                  shown, callroll::boardNameOfTitle(text).value_or(baseName(options.bulletinPath)),
                  file.modified)
            : callroll::renderTerminal(shown);
  }
  const std::string error = callroll::writeOutput(options.outputPath, options.bulletinPath, output);
  if (!error.empty()) {
    const std::string where = options.outputPath.empty() ? "standard output" : options.outputPath;
    return complain(where + ": " + error, kFileFailed);
  }
  return kShown;
}
