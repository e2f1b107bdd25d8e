#include "viewer/control_code_line.h"

#include <algorithm>
#include <utility>

#include "viewer/ansi_scanner.h"

namespace callroll {
namespace {

constexpr std::string_view kColourLineOpening = "\x1b[2J\x1b[s";

std::size_t firstLineTextLength(std::string_view bulletin) {
  return std::min(bulletin.find_first_of("\r\n"), bulletin.size());
}

std::size_t lineEndLength(std::string_view rest) {
  if (rest.substr(0, 2) == "\r\n") return 2;
  return rest.empty() ? 0 : 1;
}

std::string visibleText(std::string_view line) {
  std::string shown;
  for (const char c : line) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == 127) {
      shown += caretNotation(byte);
    } else {
      shown += c;
    }
  }
  return shown;
}

}  // namespace

std::size_t controlCodeLineLength(std::string_view bulletin) {
  const std::size_t textLength = firstLineTextLength(bulletin);
  const std::string_view line = bulletin.substr(0, textLength);
  const bool colour = line.starts_with(kColourLineOpening);
  const bool plain = line.ends_with('\f');
  if (!colour && !plain) return 0;
  return textLength + lineEndLength(bulletin.substr(textLength));
}

std::string withControlCodeLine(std::string bulletin, ControlCodeLine mode) {
  const std::size_t length = controlCodeLineLength(bulletin);
  if (length == 0) return bulletin;
  // Only the first line changes: the rest stays where it lies.
  if (mode == ControlCodeLine::Skip) return std::move(bulletin.erase(0, length));
  const std::size_t textLength = firstLineTextLength(bulletin);
  return std::move(bulletin.replace(0, textLength,
                                    visibleText(std::string_view(bulletin).substr(0, textLength))));
}

}  // namespace callroll
