#pragma once

// The list carried over from the previous run, read back from the colour
// bulletin.

#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace callroll {

// One entry's colour: ESC "[" intensity ";" foreground "m".
struct EntryColour {
  int intensity = 1;   // 0 normal, 1 bright
  int foreground = 34; // an ANSI colour number
  bool operator==(const EntryColour&) const = default;
};

// An entry's bytes where they lie: in the colour bulletin as read, held by
// the history, so that a list of thousands takes no copy of them.
struct KeptEntry {
  std::string_view prefix;  // {186}, " " and the entry's colour sequence
  std::string_view body;    // the entry's columns
  bool operator==(const KeptEntry&) const = default;
};

// Its entries point into its own bytes. A copy (a move is a copy too) gives
// each entry a copy of its bytes, so that the entries of neither point into
// the other; a run never copies its history.
struct BulletinHistory {
  BulletinHistory() = default;
  BulletinHistory(const BulletinHistory& other);
  BulletinHistory& operator=(const BulletinHistory& other);

  // Adds an entry at the end that holds a copy of its bytes: for a list
  // made otherwise than by reading a bulletin.
  void keep(std::string_view prefix, std::string_view body);

  std::vector<KeptEntry> entries;  // newest first
  EntryColour newestColour;        // starts as intensity 1, foreground 34
  // The colour bulletin as read, which the entries read from it point into.
  std::string text;

 private:
  std::deque<std::string> copies_;  // the bytes of the entries that keep made
};

enum class BulletinVariant { Colour, Plain };

}  // namespace callroll
