#include "viewer/bulletin_title.h"

#include "core/cp437_utf8.h"
#include "core/text.h"

namespace callroll {
namespace {

constexpr std::string_view kTitleWords = " Callers to visit  ";

}  // namespace

std::optional<std::string> boardNameOfTitle(std::string_view bulletin) {
  const std::size_t words = bulletin.find(kTitleWords);
  if (words == std::string_view::npos) return std::nullopt;
  std::string_view name = bulletin.substr(words + kTitleWords.size());
  name = name.substr(0, name.find_first_of("\r\n"));
  const std::size_t closing = name.rfind('\\');
  if (closing == std::string_view::npos) return std::nullopt;
  name = name.substr(0, closing);
  // The colour variant sets the title colour again before the closing "\".
  if (const std::size_t escape = name.rfind('\x1b'); escape != std::string_view::npos) {
    name = name.substr(0, escape);
  }
  name = trimTrailingBlanks(name);
  if (name.empty()) return std::nullopt;
  return cp437ToUtf8(name, false);
}

}  // namespace callroll
