#include "viewer/json_rendering.h"

#include <array>
#include <cstddef>

#include "core/cp437_utf8.h"

namespace callroll {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

constexpr bool escapedInJson(unsigned char byte) {
  return byte == '"' || byte == '\\' || byte < 0x20 || byte == 0x7f || byte == '<' || byte == '>' ||
         byte == '&';
}

// The bytes appendJsonString does not pass on as they are: for UTF-8 text
// those escaped, for code page 437 those and the bytes from 128 on.
constexpr std::array<std::array<bool, 256>, 2> kTakenApart = [] {
  std::array<std::array<bool, 256>, 2> takenApart{};
  for (std::size_t byte = 0; byte < 256; ++byte) {
    takenApart[0][byte] = escapedInJson(static_cast<unsigned char>(byte));
    takenApart[1][byte] = takenApart[0][byte] || byte >= 0x80;
  }
  return takenApart;
}();

// text as a JSON string with its quotes; code page 437 text is converted to
// UTF-8 on the way. The bytes that need neither go in runs.
void appendJsonString(std::string_view text, bool cp437, std::string& out) {
  out += '"';
  const std::array<bool, 256>& takenApart = kTakenApart[cp437 ? 1 : 0];
  std::size_t unchanged = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (!takenApart[byte]) continue;
    const bool converted = cp437 && byte >= 0x80;
    out.append(text.data() + unchanged, i - unchanged);
    unchanged = i + 1;
    if (converted) {
      appendCp437AsUtf8(text.substr(i, 1), false, out);
    } else if (byte == '"' || byte == '\\') {
      out += '\\';
      out += text[i];
    } else {
      out += "\\u00";
      out += kHexDigits[byte >> 4];
      out += kHexDigits[byte & 0xf];
    }
  }
  out.append(text.data() + unchanged, text.size() - unchanged);
  out += '"';
}

void appendColumn(std::string_view heading, std::string_view text, std::string& out) {
  out += "{\"heading\": ";
  appendJsonString(heading, true, out);
  out += ", \"text\": ";
  appendJsonString(text, true, out);
  out += '}';
}

void appendColour(const std::optional<std::vector<int>>& colour, std::string& out) {
  if (!colour) {
    out += "null";
    return;
  }
  out += '[';
  for (std::size_t i = 0; i < colour->size(); ++i) {
    if (i > 0) out += ", ";
    out += std::to_string((*colour)[i]);
  }
  out += ']';
}

void appendCaller(const ListedCaller& caller, const CallerList& list, std::string& out) {
  out += "{\"name\": ";
  appendJsonString(caller.name, true, out);
  out += ", \"place\": ";
  appendJsonString(caller.place, true, out);
  out += ", \"date\": ";
  appendJsonString(caller.date, true, out);
  out += ", \"time\": ";
  appendJsonString(caller.time, true, out);
  out += ", \"columns\": [";
  appendColumn(list.column1Heading, caller.column1, out);
  out += ", ";
  appendColumn(list.column2Heading, caller.column2, out);
  out += "], \"colour\": ";
  appendColour(caller.colour, out);
  out += '}';
}

}  // namespace

std::string jsonString(std::string_view text) {
  std::string json;
  appendJsonString(text, false, json);
  return json;
}

std::string renderJson(const CallerList& list, std::string_view updated) {
  std::string json = "{\n  \"version\": " + std::to_string(kJsonListVersion) + ",\n";
  json += "  \"board\": " + (list.boardName ? jsonString(*list.boardName) : "null") + ",\n";
  json += "  \"updated\": " + (updated.empty() ? "null" : jsonString(updated)) + ",\n";
  json += "  \"count\": " + std::to_string(list.callers.size()) + ",\n";
  json += "  \"callers\": [";
  // An entry takes about 200 bytes.
  json.reserve(json.size() + 200 * list.callers.size());
  for (std::size_t i = 0; i < list.callers.size(); ++i) {
    json += i == 0 ? "\n    " : ",\n    ";
    appendCaller(list.callers[i], list, json);
  }
  json += list.callers.empty() ? "]\n}\n" : "\n  ]\n}\n";
  return json;
}

}  // namespace callroll
