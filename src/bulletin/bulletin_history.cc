#include "bulletin/bulletin_history.h"

#include <cstring>
#include <functional>
#include <utility>

namespace callroll {

void BulletinHistory::restart(std::string bytes) {
  entries.clear();
  copies_.clear();
  text = std::move(bytes);
}

void BulletinHistory::keep(std::string_view prefix, std::string_view body) {
  const std::string& bytes = hold(std::string(prefix) + std::string(body));
  entries.emplace_back(bytes.data(), prefix.size(), body.size());
}

const std::string& BulletinHistory::hold(std::string bytes) {
  return copies_.emplace_back(std::move(bytes));
}

BulletinHistory::LinesAsRead BulletinHistory::linesAsRead(std::size_t first,
                                                          std::string_view lineEnd) const {
  // Entries may also lie in copies (converted or made otherwise); the
  // comparisons of a total order tell which lie in text.
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  const char* runEnd = nullptr;
  std::size_t count = 0;
  for (std::size_t i = first; i < entries.size(); ++i) {
    const std::string_view line = entries[i].prefixAndBody();
    if (count == 0 ? !std::less_equal<>()(begin, line.data()) || !std::less<>()(line.data(), end)
                   : line.data() != runEnd) {
      break;
    }
    const auto rest = static_cast<std::size_t>(end - line.data());
    if (rest < line.size() + lineEnd.size() ||
        std::memcmp(line.data() + line.size(), lineEnd.data(), lineEnd.size()) != 0) {
      break;
    }
    runEnd = line.data() + line.size() + lineEnd.size();
    ++count;
  }
  if (count == 0) return {};
  const char* const runStart = entries[first].prefixAndBody().data();
  return {std::string_view(runStart, static_cast<std::size_t>(runEnd - runStart)), count};
}

}  // namespace callroll
