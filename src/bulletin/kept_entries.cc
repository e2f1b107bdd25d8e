#include "bulletin/kept_entries.h"

#include <algorithm>

#include "core/kept_list_lines.h"

namespace callroll {

KeptEntry KeptEntries::Run::entry(std::size_t index) const {
  return KeptEntry(bytes + (writtenLines ? index * kWrittenEntryLineSize : 0), prefixSize,
                   bodySize);
}

std::string_view KeptEntries::Run::lines() const {
  return {bytes, writtenLines ? count * kWrittenEntryLineSize : 0};
}

std::size_t KeptEntries::runOf(std::size_t index) const {
  // The last run that starts at or before index.
  const auto after =
      std::upper_bound(runs_.begin(), runs_.end(), index,
                       [](std::size_t wanted, const Run& each) { return wanted < each.first; });
  return static_cast<std::size_t>(after - runs_.begin()) - 1;
}

KeptEntry KeptEntries::operator[](std::size_t index) const {
  const Run& run = runs_[runOf(index)];
  return run.entry(index - run.first);
}

void KeptEntries::push_back(const KeptEntry& entry) {
  const std::string_view prefix = entry.prefix();
  runs_.push_back({prefix.data(), size_, 1, static_cast<std::uint8_t>(prefix.size()),
                   static_cast<std::uint8_t>(entry.body().size()), false});
  ++size_;
}

void KeptEntries::appendWrittenLines(const char* first, std::size_t count) {
  if (count == 0) return;
  if (!runs_.empty()) {
    Run& last = runs_.back();
    if (last.writtenLines && last.bytes + last.lines().size() == first) {
      last.count += static_cast<std::uint32_t>(count);
      size_ += count;
      return;
    }
  }
  runs_.push_back({first, size_, static_cast<std::uint32_t>(count), kColourEntryPrefixSize,
                   kEntryBodySize, true});
  size_ += count;
}

void KeptEntries::prepend(std::span<const KeptEntry> entries) {
  if (entries.empty()) return;
  KeptEntries ahead;
  for (const KeptEntry& entry : entries) ahead.push_back(entry);
  for (Run& run : runs_) run.first += entries.size();
  runs_.insert(runs_.begin(), ahead.runs_.begin(), ahead.runs_.end());
  size_ += entries.size();
}

void KeptEntries::truncate(std::size_t count) {
  if (count >= size_) return;
  if (count == 0) return clear();
  const std::size_t last = runOf(count - 1);
  runs_[last].count = static_cast<std::uint32_t>(count - runs_[last].first);
  runs_.resize(last + 1);
  size_ = count;
}

void KeptEntries::clear() {
  runs_.clear();
  size_ = 0;
}

}  // namespace callroll
