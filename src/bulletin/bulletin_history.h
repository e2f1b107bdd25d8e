#pragma once

// The list carried over from the previous run, read back from the colour
// bulletin.

#include <deque>
#include <string>
#include <string_view>

#include "bulletin/kept_entries.h"

namespace callroll {

// One entry's colour: ESC "[" intensity ";" foreground "m".
struct EntryColour {
  int intensity = 1;    // 0 normal, 1 bright
  int foreground = 34;  // an ANSI colour number
  bool operator==(const EntryColour&) const = default;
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

  KeptEntries entries;       // newest first
  EntryColour newestColour;  // starts as intensity 1, foreground 34
  // The colour bulletin as read, which the entries read from it point into.
  std::string text;

 private:
  std::deque<std::string> copies_;  // what hold keeps
};

enum class BulletinVariant { Colour, Plain };

}  // namespace callroll
