// Escape sequences to DOS keys, on bytes alone: no terminfo, no system calls.
// Enter's CR LF and CR NUL are one key, CR; a CR waits for its follow-up
// byte as an ESC does.
// A sequence is ESC "[" with parameter bytes 0x30-0x3F, intermediate bytes
// 0x20-0x2F and one final byte 0x40-0x7E, or ESC "O" and one byte; the Linux
// console's ESC "[" "[" A-E (F1-F5) is taken apart first, since its second
// "[" would otherwise be a final byte. Modifiers (CSI 1;5A, Ctrl-Up) are
// dropped: the key counts, not how it was pressed. Keypad application codes,
// mouse reports and the like become scan code 0: they are still a key.

#include "codec/key_decoder.h"

#include <algorithm>
#include <cstddef>

namespace callroll {
namespace {

constexpr char kEsc = 0x1b;
constexpr char kCr = '\r';
// A longer run of parameter bytes is no key; it ends as an unknown key so
// that the bytes held stay few.
constexpr std::size_t kLongestSequence = 24;

namespace scan {
constexpr int kUnknown = 0;
constexpr int kF1 = 0x3B;  // F1 to F10 follow on: 3Bh to 44h
constexpr int kF11 = 0x85;
constexpr int kF12 = 0x86;
constexpr int kHome = 0x47;
constexpr int kUp = 0x48;
constexpr int kPageUp = 0x49;
constexpr int kLeft = 0x4B;
constexpr int kRight = 0x4D;
constexpr int kEnd = 0x4F;
constexpr int kDown = 0x50;
constexpr int kPageDown = 0x51;
constexpr int kInsert = 0x52;
constexpr int kDelete = 0x53;
}  // namespace scan

struct NamedKey {
  int name;  // a final letter, or the number before "~"
  int scanCode;
};

// The keys named by a final letter, after CSI or SS3.
constexpr NamedKey kLetterKeys[] = {
    {'A', scan::kUp},     {'B', scan::kDown},   {'C', scan::kRight}, {'D', scan::kLeft},
    {'H', scan::kHome},   {'F', scan::kEnd},    {'P', scan::kF1},    {'Q', scan::kF1 + 1},
    {'R', scan::kF1 + 2}, {'S', scan::kF1 + 3},
};

// The keys named by CSI n "~" (VT220, xterm; 7 and 8 are rxvt's Home and End).
constexpr NamedKey kTildeKeys[] = {
    {1, scan::kHome},    {2, scan::kInsert},   {3, scan::kDelete},  {4, scan::kEnd},
    {5, scan::kPageUp},  {6, scan::kPageDown}, {7, scan::kHome},    {8, scan::kEnd},
    {11, scan::kF1},     {12, scan::kF1 + 1},  {13, scan::kF1 + 2}, {14, scan::kF1 + 3},
    {15, scan::kF1 + 4}, {17, scan::kF1 + 5},  {18, scan::kF1 + 6}, {19, scan::kF1 + 7},
    {20, scan::kF1 + 8}, {21, scan::kF1 + 9},  {23, scan::kF11},    {24, scan::kF12},
};

template <std::size_t size>
int keyNamed(const NamedKey (&keys)[size], int name) {
  for (const NamedKey& key : keys) {
    if (key.name == name) return key.scanCode;
  }
  return scan::kUnknown;
}

bool isParameter(char c) { return c >= 0x30 && c <= 0x3F; }
bool isIntermediate(char c) { return c >= 0x20 && c <= 0x2F; }
bool isFinal(char c) { return c >= 0x40 && c <= 0x7E; }

// The key of a whole CSI sequence, given its parameters and final byte.
// Only plain numeric parameters name a key; private ones ("?", "<") do not.
int csiKey(std::string_view parameters, bool hasIntermediates, char final) {
  if (hasIntermediates) return scan::kUnknown;
  int first = 0;
  bool inFirst = true;
  for (char c : parameters) {
    if (c == ';') {
      inFirst = false;
    } else if (c >= '0' && c <= '9') {
      if (inFirst && first < 1000) first = first * 10 + (c - '0');
    } else {
      return scan::kUnknown;
    }
  }
  return final == '~' ? keyNamed(kTildeKeys, first) : keyNamed(kLetterKeys, final);
}

// How the held bytes begin.
struct Start {
  enum Kind { kNothing, kPlain, kSequence, kIncomplete } kind;
  std::size_t length = 0;
  int scanCode = scan::kUnknown;
};

Start parseCsi(std::string_view held) {
  if (held.size() < 3) return {Start::kIncomplete};
  if (held[2] == '[') {  // the Linux console's F1-F5
    if (held.size() < 4) return {Start::kIncomplete};
    if (held[3] >= 'A' && held[3] <= 'E') return {Start::kSequence, 4, scan::kF1 + (held[3] - 'A')};
    return {Start::kSequence, 3, scan::kUnknown};
  }
  const std::size_t end = std::min(held.size(), kLongestSequence);
  std::size_t i = 2;
  while (i < end && isParameter(held[i])) ++i;
  const std::size_t parametersEnd = i;
  while (i < end && isIntermediate(held[i])) ++i;
  if (i == kLongestSequence) return {Start::kSequence, i, scan::kUnknown};
  if (i == held.size()) return {Start::kIncomplete};
  if (!isFinal(held[i])) return {Start::kSequence, i, scan::kUnknown};  // cut short
  return {Start::kSequence, i + 1,
          csiKey(held.substr(2, parametersEnd - 2), i > parametersEnd, held[i])};
}

Start parseSs3(std::string_view held) {
  if (held.size() < 3) return {Start::kIncomplete};
  const char final = held[2];
  if (final < 0x20 || final > 0x7E) return {Start::kSequence, 2, scan::kUnknown};  // cut short
  return {Start::kSequence, 3, keyNamed(kLetterKeys, final)};
}

// Enter: a terminal sends CR, CR LF or CR NUL (telnet's forms); each is one
// key, CR, or the byte after it would answer the next prompt.
Start parseEnter(std::string_view held) {
  if (held.size() < 2) return {Start::kIncomplete};
  return {Start::kPlain, held[1] == '\n' || held[1] == '\0' ? 2u : 1u};
}

Start parse(std::string_view held) {
  if (held.empty()) return {Start::kNothing};
  if (held[0] == kCr) return parseEnter(held);
  if (held[0] != kEsc) return {Start::kPlain, 1};
  if (held.size() == 1) return {Start::kIncomplete};
  if (held[1] == '[') return parseCsi(held);
  if (held[1] == 'O') return parseSs3(held);
  return {Start::kPlain, 1};  // an ESC before a byte that starts no sequence is a key of its own
}

std::string extendedKey(int scanCode) { return std::string{'\0', static_cast<char>(scanCode)}; }

}  // namespace

void KeyDecoder::feed(std::string_view bytes) { held_.append(bytes); }

std::string KeyDecoder::nextKey() {
  const Start start = parse(held_);
  std::string key;
  switch (start.kind) {
    case Start::kNothing:
    case Start::kIncomplete:
      return key;
    case Start::kPlain:
      key = held_.substr(0, 1);
      break;
    case Start::kSequence:
      key = extendedKey(start.scanCode);
      break;
  }
  held_.erase(0, start.length);
  return key;
}

bool KeyDecoder::waitingForMore() const { return parse(held_).kind == Start::kIncomplete; }

std::string KeyDecoder::sequenceTimedOut() {
  if (!waitingForMore()) return nextKey();
  // An incomplete start always runs to the end of the bytes held: a lone
  // ESC or CR is a key of its own.
  std::string key = held_.size() == 1 ? held_ : extendedKey(scan::kUnknown);
  held_.clear();
  return key;
}

}  // namespace callroll
