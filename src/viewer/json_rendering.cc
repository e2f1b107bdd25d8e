#include "viewer/json_rendering.h"

#include "core/cp437_utf8.h"

namespace callroll {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

std::string cp437String(std::string_view text) { return jsonString(cp437ToUtf8(text, false)); }

std::string columnJson(const std::string& heading, const std::string& text) {
  return "{\"heading\": " + cp437String(heading) + ", \"text\": " + cp437String(text) + "}";
}

std::string colourJson(const std::optional<std::vector<int>>& colour) {
  if (!colour) return "null";
  std::string json = "[";
  for (std::size_t i = 0; i < colour->size(); ++i) {
    if (i > 0) json += ", ";
    json += std::to_string((*colour)[i]);
  }
  return json + "]";
}

std::string callerJson(const ListedCaller& caller, const CallerList& list) {
  return "{\"name\": " + cp437String(caller.name) + ", \"place\": " + cp437String(caller.place) +
         ", \"date\": " + cp437String(caller.date) + ", \"time\": " + cp437String(caller.time) +
         ", \"columns\": [" + columnJson(list.column1Heading, caller.column1) + ", " +
         columnJson(list.column2Heading, caller.column2) +
         "], \"colour\": " + colourJson(caller.colour) + "}";
}

}  // namespace

std::string jsonString(std::string_view text) {
  std::string json = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      json += '\\';
      json += c;
    } else if (byte < 0x20 || byte == 0x7f || c == '<' || c == '>' || c == '&') {
      json += "\\u00";
      json += kHexDigits[byte >> 4];
      json += kHexDigits[byte & 0xf];
    } else {
      json += c;
    }
  }
  return json + "\"";
}

std::string renderJson(const CallerList& list, std::string_view updated) {
  std::string json = "{\n  \"version\": " + std::to_string(kJsonListVersion) + ",\n";
  json += "  \"board\": " + (list.boardName ? jsonString(*list.boardName) : "null") + ",\n";
  json += "  \"updated\": " + (updated.empty() ? "null" : jsonString(updated)) + ",\n";
  json += "  \"count\": " + std::to_string(list.callers.size()) + ",\n";
  json += "  \"callers\": [";
  for (std::size_t i = 0; i < list.callers.size(); ++i) {
    json += i == 0 ? "\n    " : ",\n    ";
    json += callerJson(list.callers[i], list);
  }
  json += list.callers.empty() ? "]\n}\n" : "\n  ]\n}\n";
  return json;
}

}  // namespace callroll
