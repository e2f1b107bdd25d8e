// Code page 437 to UTF-8 by a fixed table: no iconv, whose gconv modules a
// machine may lack, and no dependence on the locale. Only the conversion of
// bytes lives here; whether a screen wants it is the console's decision.

#include "core/cp437_utf8.h"

#include <algorithm>
#include <array>
#include <optional>

namespace callroll {
namespace {

// The glyphs a DOS screen draws for the bytes 0 to 31; 0 is an empty cell.
constexpr std::array<char16_t, 32> kControlGlyphs = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00-07
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 08-0F
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10-17
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 18-1F
};

constexpr char16_t kHouse = 0x2302;  // 7F

constexpr std::array<char16_t, 128> kUpperHalf = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80-87
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88-8F
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90-97
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98-9F
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0-A7
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8-AF
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0-B7
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8-BF
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0-C7
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8-CF
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0-D7
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8-DF
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0-E7
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8-EF
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0-F7
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8-FF
};

// A byte's character as UTF-8. Every character of the table lies below
// U+10000: at most three bytes.
struct Utf8Form {
  char bytes[3] = {};
  unsigned char size = 0;
};

constexpr Utf8Form utf8Form(char32_t character) {
  if (character < 0x80) return {{static_cast<char>(character)}, 1};
  if (character < 0x800) {
    return {
        {static_cast<char>(0xC0 | (character >> 6)), static_cast<char>(0x80 | (character & 0x3F))},
        2};
  }
  return {{static_cast<char>(0xE0 | (character >> 12)),
           static_cast<char>(0x80 | ((character >> 6) & 0x3F)),
           static_cast<char>(0x80 | (character & 0x3F))},
          3};
}

// The upper half by character, for the way back from UTF-8.
struct UpperHalfByte {
  char16_t character;
  unsigned char byte;
};
constexpr std::array<UpperHalfByte, 128> kUpperHalfByCharacter = [] {
  std::array<UpperHalfByte, 128> table{};
  for (std::size_t i = 0; i < table.size(); ++i) {
    table[i] = {kUpperHalf[i], static_cast<unsigned char>(0x80 + i)};
  }
  std::sort(table.begin(), table.end(), [](const UpperHalfByte& a, const UpperHalfByte& b) {
    return a.character < b.character;
  });
  return table;
}();

char cp437ByteFor(char32_t character) {
  if (character < 0x80) return static_cast<char>(character);
  const auto* found = std::lower_bound(
      kUpperHalfByCharacter.begin(), kUpperHalfByCharacter.end(), character,
      [](const UpperHalfByte& entry, char32_t wanted) { return entry.character < wanted; });
  if (found == kUpperHalfByCharacter.end() || found->character != character) return '?';
  return static_cast<char>(found->byte);
}

// The UTF-8 character at text[at], advancing at past it; nothing for a byte
// sequence that is no character's shortest form (RFC 3629): a stray or
// missing continuation byte, an overlong form, a surrogate, a code point past
// U+10FFFF.
std::optional<char32_t> nextUtf8Character(std::string_view text, std::size_t& at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) {
    ++at;
    return lead;
  }
  std::size_t length = 0;
  char32_t character = 0;
  // The range the second byte must lie in excludes the overlong forms, the
  // surrogates and what lies past U+10FFFF.
  unsigned char secondLow = 0x80;
  unsigned char secondHigh = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    character = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    character = lead & 0x0F;
    if (lead == 0xE0) secondLow = 0xA0;
    if (lead == 0xED) secondHigh = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    character = lead & 0x07;
    if (lead == 0xF0) secondLow = 0x90;
    if (lead == 0xF4) secondHigh = 0x8F;
  } else {
    return std::nullopt;
  }
  if (text.size() - at < length) return std::nullopt;
  for (std::size_t i = 1; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(text[at + i]);
    const unsigned char low = i == 1 ? secondLow : 0x80;
    const unsigned char high = i == 1 ? secondHigh : 0xBF;
    if (byte < low || byte > high) return std::nullopt;
    character = (character << 6) | (byte & 0x3F);
  }
  at += length;
  return character;
}

constexpr char32_t characterOf(unsigned char byte) {
  if (byte < 0x20) return kControlGlyphs[byte];
  if (byte < 0x7F) return byte;
  if (byte == 0x7F) return kHouse;
  return kUpperHalf[byte - 0x80];
}

constexpr bool actedOn(unsigned char byte) {
  switch (byte) {
    case 7:   // BEL
    case 8:   // BS
    case 9:   // TAB
    case 10:  // LF
    case 12:  // FF
    case 13:  // CR
    case 27:  // ESC
      return true;
    default:
      return false;
  }
}

// Which bytes appendCp437AsUtf8 converts, without and with glyphs for the
// control bytes.
constexpr std::array<std::array<bool, 256>, 2> kConverted = [] {
  std::array<std::array<bool, 256>, 2> converted{};
  for (std::size_t byte = 0; byte < 256; ++byte) {
    const bool control = byte < 0x20 || byte == 0x7F;
    converted[0][byte] = byte >= 0x80;
    converted[1][byte] = byte >= 0x80 || (control && !actedOn(static_cast<unsigned char>(byte)));
  }
  return converted;
}();

// Each byte's character as UTF-8, made once.
constexpr std::array<Utf8Form, 256> kUtf8Forms = [] {
  std::array<Utf8Form, 256> forms{};
  for (std::size_t byte = 0; byte < forms.size(); ++byte) {
    forms[byte] = utf8Form(characterOf(static_cast<unsigned char>(byte)));
  }
  return forms;
}();

}  // namespace

char32_t cp437Character(unsigned char byte) { return characterOf(byte); }

bool actedOnByDosScreen(unsigned char byte) { return actedOn(byte); }

void appendCp437AsUtf8(std::string_view bytes, bool glyphsForControls, std::string& out) {
  // The bytes passed on unchanged go in runs, the common case by far.
  const std::array<bool, 256>& converted = kConverted[glyphsForControls ? 1 : 0];
  std::size_t unchanged = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (!converted[byte]) continue;
    out.append(bytes.data() + unchanged, i - unchanged);
    out.append(kUtf8Forms[byte].bytes, kUtf8Forms[byte].size);
    unchanged = i + 1;
  }
  out.append(bytes.data() + unchanged, bytes.size() - unchanged);
}

std::string cp437ToUtf8(std::string_view bytes, bool glyphsForControls) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 2);
  appendCp437AsUtf8(bytes, glyphsForControls, out);
  return out;
}

std::string cp437FromUtf8(std::string_view text) {
  bool beyondAscii = false;
  for (std::size_t at = 0; at < text.size();) {
    const auto character = nextUtf8Character(text, at);
    if (!character) return std::string(text);
    beyondAscii = beyondAscii || *character >= 0x80;
  }
  if (!beyondAscii) return std::string(text);
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) out += cp437ByteFor(*nextUtf8Character(text, at));
  return out;
}

}  // namespace callroll
