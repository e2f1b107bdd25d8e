#pragma once

// The kept entries of a list, newest first, where their bytes lie: in the
// colour bulletin as read, or in copies the history holds. A list read back
// from a bulletin its own run wrote lies there as the very lines the colour
// variant writes, one after the other; such lines are kept as one run, so
// that a list of thousands takes a few records, not one an entry, and goes
// out again as it lies.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <string_view>
#include <vector>

namespace callroll {

// An entry's bytes where they lie, its body right after its prefix.
class KeptEntry {
 public:
  KeptEntry() = default;
  // The prefix starts at bytes and the body follows it; the bytes must
  // outlive the entry. Sizes are at most 255.
  KeptEntry(const char* bytes, std::size_t prefixSize, std::size_t bodySize)
      : bytes_(bytes),
        prefixSize_(static_cast<std::uint8_t>(prefixSize)),
        bodySize_(static_cast<std::uint8_t>(bodySize)) {}

  // {186}, " " and the entry's colour sequence.
  std::string_view prefix() const { return {bytes_, prefixSize_}; }
  // The entry's columns.
  std::string_view body() const { return {bytes_ + prefixSize_, bodySize_}; }
  // The two as they lie, one after the other.
  std::string_view prefixAndBody() const {
    return {bytes_, static_cast<std::size_t>(prefixSize_ + bodySize_)};
  }

  // Equal bytes, wherever they lie.
  bool operator==(const KeptEntry& other) const {
    return prefix() == other.prefix() && body() == other.body();
  }

 private:
  const char* bytes_ = nullptr;
  std::uint8_t prefixSize_ = 0;
  std::uint8_t bodySize_ = 0;
};

class KeptEntries {
 public:
  // Entries that follow one another in the list: one entry wherever it
  // lies, or entries that lie as written lines (kWrittenEntryLineSize bytes
  // each, core/kept_list_lines.h), one right after the other.
  struct Run {
    const char* bytes = nullptr;  // the first entry's prefix
    std::size_t first = 0;        // the list's index of the first entry
    std::uint32_t count = 0;
    std::uint8_t prefixSize = 0;
    std::uint8_t bodySize = 0;
    bool writtenLines = false;
    // The run's index-th entry.
    KeptEntry entry(std::size_t index) const;
    // The written lines as they lie, each with its entry end and CR LF.
    std::string_view lines() const;
  };

  class Iterator {
   public:
    // Entries are made as they are read, so the iterator hands out values.
    using iterator_category = std::input_iterator_tag;
    using value_type = KeptEntry;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = KeptEntry;

    Iterator() = default;
    KeptEntry operator*() const { return runs_[run_].entry(index_); }
    Iterator& operator++() {
      if (++index_ == runs_[run_].count) {
        ++run_;
        index_ = 0;
      }
      return *this;
    }
    Iterator operator++(int) {
      Iterator before = *this;
      ++*this;
      return before;
    }
    bool operator==(const Iterator&) const = default;

   private:
    friend class KeptEntries;
    Iterator(const Run* runs, std::size_t run) : runs_(runs), run_(run) {}
    const Run* runs_ = nullptr;
    std::size_t run_ = 0;
    std::size_t index_ = 0;
  };

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  // The index-th entry, newest first; index is below size().
  KeptEntry operator[](std::size_t index) const;
  KeptEntry front() const { return runs_.front().entry(0); }
  Iterator begin() const { return Iterator(runs_.data(), 0); }
  Iterator end() const { return Iterator(runs_.data(), runs_.size()); }
  std::span<const Run> runs() const { return runs_; }

  // Adds an entry at the end, its bytes wherever they lie.
  void push_back(const KeptEntry& entry);
  // Adds count entries at the end that lie as written lines from first on:
  // each a colour entry line's prefix, body and entry end and CR LF.
  void appendWrittenLines(const char* first, std::size_t count);
  // Puts entries, newest first, ahead of those kept.
  void prepend(std::span<const KeptEntry> entries);
  // Keeps the first count entries and drops the rest.
  void truncate(std::size_t count);
  void clear();

 private:
  // Where in runs_ the index-th entry lies; index is below size().
  std::size_t runOf(std::size_t index) const;

  std::vector<Run> runs_;
  std::size_t size_ = 0;
};

}  // namespace callroll
