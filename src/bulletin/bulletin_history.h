#pragma once

// The list carried over from the previous run, read back from the colour
// bulletin.

#include <vector>

#include "core/inline_text.h"

namespace callroll {

// One entry's colour: ESC "[" intensity ";" foreground "m".
struct EntryColour {
  int intensity = 1;   // 0 normal, 1 bright
  int foreground = 34; // an ANSI colour number
  bool operator==(const EntryColour&) const = default;
};

struct KeptEntry {
  InlineText<9> prefix;  // {186}, " " and the entry's colour sequence
  InlineText<73> body;   // the entry's columns
  bool operator==(const KeptEntry&) const = default;
};

struct BulletinHistory {
  std::vector<KeptEntry> entries;  // newest first
  EntryColour newestColour;        // starts as intensity 1, foreground 34
};

enum class BulletinVariant { Colour, Plain };

}  // namespace callroll
