#pragma once

// The list carried over from the previous run, read back from the colour
// bulletin.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace callroll {

// One entry's colour: ESC "[" intensity ";" foreground "m".
struct EntryColour {
  int intensity = 1;    // 0 normal, 1 bright
  int foreground = 34;  // an ANSI colour number
  bool operator==(const EntryColour&) const = default;
};

// An entry's bytes where they lie, its body right after its prefix: in the
// colour bulletin as read, held by the history, so that a list of thousands
// takes no copy of them and 16 bytes an entry.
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

// Its entries point into its own bytes, so it is neither copied nor moved.
struct BulletinHistory {
  BulletinHistory() = default;
  BulletinHistory(const BulletinHistory&) = delete;
  BulletinHistory& operator=(const BulletinHistory&) = delete;

  // Starts again from a colour bulletin as read: no entries, text the bytes
  // given, and nothing left of what an earlier reading kept.
  void restart(std::string bytes);

  // Adds an entry at the end that holds a copy of its bytes: for a list
  // made otherwise than by reading a bulletin.
  void keep(std::string_view prefix, std::string_view body);
  // Keeps bytes for entries to point into, where they stay while the
  // history lives.
  const std::string& hold(std::string bytes);

  // Entries from entries[first] on that lie in text as the very lines a
  // bulletin writes for them: each its prefix and body, then lineEnd, the
  // next entry straight after. A bulletin takes such a run as it lies,
  // in one part, rather than line by line.
  struct LinesAsRead {
    std::string_view bytes;
    std::size_t entryCount = 0;  // 0: entries[first] is no such line
  };
  LinesAsRead linesAsRead(std::size_t first, std::string_view lineEnd) const;

  std::vector<KeptEntry> entries;  // newest first
  EntryColour newestColour;        // starts as intensity 1, foreground 34
  // The colour bulletin as read, which the entries read from it point into.
  std::string text;

 private:
  std::deque<std::string> copies_;  // what hold keeps
};

enum class BulletinVariant { Colour, Plain };

}  // namespace callroll
