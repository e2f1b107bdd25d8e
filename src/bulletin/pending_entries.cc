#include "bulletin/pending_entries.h"

#include <algorithm>
#include <cstddef>

#include "bulletin/bulletin_composer.h"

namespace callroll {
namespace {

constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kLineOpening = "\xba ";  // {186} " ", as a kept entry's prefix starts

// Bytes that a caller's text never holds in a list (they become blanks
// when an entry is formatted), nor the columns' own bars.
bool foreignToEntries(unsigned char byte) {
  return byte < 32 || byte == 127 || byte == 200 || byte == 255;
}

}  // namespace

std::string pendingEntryFile(const CallerEntry& entry) {
  std::string file = newEntryBody(entry);
  file += kCrLf;
  return file;
}

std::optional<std::string_view> pendingEntryBody(std::string_view file) {
  if (file.size() != kEntryBodyWidth + kCrLf.size() || !file.ends_with(kCrLf)) return {};
  const std::string_view body = file.substr(0, kEntryBodyWidth);
  if (std::any_of(body.begin(), body.end(),
                  [](char byte) { return foreignToEntries(static_cast<unsigned char>(byte)); })) {
    return {};
  }
  return body;
}

void takeInPendingEntries(const std::vector<std::string_view>& bodies, int callerCount,
                          BulletinHistory& history) {
  if (bodies.empty()) return;
  std::vector<KeptEntry> taken;
  taken.reserve(bodies.size());
  for (const std::string_view body : bodies) {
    history.newestColour = nextEntryColour(history.newestColour);
    const std::string& line = history.hold(
        std::string(kLineOpening) + entryColourSequence(history.newestColour) + std::string(body));
    taken.emplace_back(line.data(), line.size() - body.size(), body.size());
  }
  // Newest first, as the list is kept.
  std::reverse(taken.begin(), taken.end());
  history.entries.prepend(taken);
  history.entries.truncate(static_cast<std::size_t>(std::max(callerCount - 1, 0)));
}

}  // namespace callroll
