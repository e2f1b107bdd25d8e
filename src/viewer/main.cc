// callroll-view: shows a bulletin on the sysop's terminal, writes it as an
// HTML page or writes its list of callers as JSON. Only wires the command
// line to the renderings and the files.

#include <unistd.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/text_lines.h"
#include "viewer/bulletin_title.h"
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

  callroll::FileContents file = callroll::readWholeFile(options.bulletinPath);
  if (!file.error.empty()) return complain(options.bulletinPath + ": " + file.error, kFileFailed);
  // A board shows a text file up to its end-of-file mark, as the door reads it.
  file.bytes.resize(std::min(file.bytes.find(callroll::kEndOfFileMark), file.bytes.size()));
  const std::string_view text = file.bytes;
  callroll::ViewerOutput output(options.outputPath, options.bulletinPath);
  if (options.json) {
    const std::string damage = callroll::writeJsonList(
        text, file.modified ? callroll::isoListTime(*file.modified) : std::string(), output);
    if (!damage.empty()) return complain(options.bulletinPath + ": " + damage, kFileFailed);
  } else {
    const std::string boardName =
        callroll::boardNameOfTitle(text).value_or(baseName(options.bulletinPath));
    // The file's own bytes become what is shown.
    const std::string shown =
        callroll::withControlCodeLine(std::move(file.bytes), options.controlCodeLine);
    if (options.html) {
      callroll::renderHtml(shown, boardName, file.modified, output);
    } else {
      callroll::renderTerminal(shown, output);
    }
  }
  const std::string error = output.finish();
  if (!error.empty()) {
    const std::string where = options.outputPath.empty() ? "standard output" : options.outputPath;
    return complain(where + ": " + error, kFileFailed);
  }
  return kShown;
}
