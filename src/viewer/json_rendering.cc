#include "viewer/json_rendering.h"

#include <array>
#include <charconv>
#include <cstddef>
#include <optional>
#include <span>

#include "core/cp437_utf8.h"

namespace callroll {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

constexpr bool escapedInJson(unsigned char byte) {
  return byte == '"' || byte == '\\' || byte < 0x20 || byte == 0x7f || byte == '<' || byte == '>' ||
         byte == '&';
}

// The bytes appendJsonText does not pass on as they are: for UTF-8 text
// those escaped, for code page 437 those and the bytes from 128 on.
constexpr std::array<std::array<bool, 256>, 2> kTakenApart = [] {
  std::array<std::array<bool, 256>, 2> takenApart{};
  for (std::size_t byte = 0; byte < 256; ++byte) {
    takenApart[0][byte] = escapedInJson(static_cast<unsigned char>(byte));
    takenApart[1][byte] = takenApart[0][byte] || byte >= 0x80;
  }
  return takenApart;
}();

// text as the inside of a JSON string; code page 437 text is converted to
// UTF-8 on the way. The bytes that need neither go in runs.
void appendJsonText(std::string_view text, bool cp437, ByteSink& out) {
  // An empty text may point at no bytes at all, which no copy may be given.
  if (text.empty()) return;
  const std::array<bool, 256>& takenApart = kTakenApart[cp437 ? 1 : 0];
  std::size_t unchanged = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (!takenApart[byte]) continue;
    out.append(text.substr(unchanged, i - unchanged));
    unchanged = i + 1;
    if (cp437 && byte >= 0x80) {
      out.append(cp437ToUtf8(text.substr(i, 1), false));
    } else if (byte == '"' || byte == '\\') {
      out.appendParts("\\", text.substr(i, 1));
    } else {
      const std::array<char, 6> escape = {
          '\\', 'u', '0', '0', kHexDigits[byte >> 4], kHexDigits[byte & 0xf]};
      out.append(std::string_view(escape.data(), escape.size()));
    }
  }
  out.append(text.substr(unchanged));
}

void appendJsonString(std::string_view text, bool cp437, ByteSink& out) {
  out.append("\"");
  appendJsonText(text, cp437, out);
  out.append("\"");
}

void appendNumber(long long number, ByteSink& out) {
  std::array<char, 24> digits{};
  const char* end = std::to_chars(digits.data(), digits.data() + digits.size(), number).ptr;
  out.append(std::string_view(digits.data(), end));
}

// The list's JSON, piece by piece: the opening, the entries in order, the
// closing.
class JsonListWriter {
 public:
  JsonListWriter(std::string_view column1Heading, std::string_view column2Heading, ByteSink& out)
      : out_(out) {
    // The headings stand in every entry: escaped once, with the names and
    // quotes around them.
    StringSink opening;
    opening.append(R"(", "columns": [{"heading": )");
    appendJsonString(column1Heading, true, opening);
    opening.append(R"(, "text": ")");
    column1Opening_ = opening.take();
    opening.append(R"("}, {"heading": )");
    appendJsonString(column2Heading, true, opening);
    opening.append(R"(, "text": ")");
    column2Opening_ = opening.take();
  }

  void open(const std::optional<std::string>& boardName, std::string_view updated,
            std::size_t count) {
    out_.append("{\n  \"version\": ");
    appendNumber(kJsonListVersion, out_);
    out_.append(",\n  \"board\": ");
    appendStringOrNull(boardName.value_or(""), boardName.has_value());
    out_.append(",\n  \"updated\": ");
    appendStringOrNull(updated, !updated.empty());
    out_.append(",\n  \"count\": ");
    appendNumber(static_cast<long long>(count), out_);
    out_.append(",\n  \"callers\": [");
    empty_ = count == 0;
  }

  void add(const ListedCallerView& caller) {
    out_.append(first_ ? "\n    " : ",\n    ");
    first_ = false;
    // Each text's quotes go out with the names around it.
    out_.append(R"({"name": ")");
    appendJsonText(caller.name, true, out_);
    out_.append(R"(", "place": ")");
    appendJsonText(caller.place, true, out_);
    out_.append(R"(", "date": ")");
    appendJsonText(caller.date, true, out_);
    out_.append(R"(", "time": ")");
    appendJsonText(caller.time, true, out_);
    out_.append(column1Opening_);
    appendJsonText(caller.column1, true, out_);
    out_.append(column2Opening_);
    appendJsonText(caller.column2, true, out_);
    out_.append(R"("}], "colour": )");
    appendColour(caller.colour);
    out_.append("}");
  }

  void close() { out_.append(empty_ ? "]\n}\n" : "\n  ]\n}\n"); }

 private:
  // UTF-8 text as a JSON string, or null.
  void appendStringOrNull(std::string_view text, bool present) {
    if (present) {
      appendJsonString(text, false, out_);
    } else {
      out_.append("null");
    }
  }

  void appendColour(const std::optional<std::span<const int>>& colour) {
    if (!colour) {
      out_.append("null");
      return;
    }
    out_.append("[");
    for (std::size_t i = 0; i < colour->size(); ++i) {
      if (i > 0) out_.append(", ");
      appendNumber((*colour)[i], out_);
    }
    out_.append("]");
  }

  ByteSink& out_;
  std::string column1Opening_;
  std::string column2Opening_;
  bool first_ = true;
  bool empty_ = true;
};

}  // namespace

std::string writeJsonList(std::string_view bulletin, std::string_view updated, ByteSink& out) {
  // "count" comes first: a reading ahead counts the entries, and finds a
  // damaged list before anything is appended.
  std::size_t count = 0;
  {
    CallerListReader ahead(bulletin);
    while (ahead.next()) ++count;
    if (!ahead.error().empty()) return ahead.error();
  }
  CallerListReader reader(bulletin);
  JsonListWriter writer(reader.column1Heading(), reader.column2Heading(), out);
  writer.open(reader.boardName(), updated, count);
  while (reader.next()) writer.add(reader.caller());
  writer.close();
  return {};
}

std::string renderJson(const CallerList& list, std::string_view updated) {
  StringSink json;
  JsonListWriter writer(list.column1Heading, list.column2Heading, json);
  writer.open(list.boardName, updated, list.callers.size());
  for (const ListedCaller& caller : list.callers) {
    writer.add(
        {caller.name, caller.place, caller.date, caller.time, caller.column1, caller.column2,
         caller.colour ? std::optional<std::span<const int>>(*caller.colour) : std::nullopt});
  }
  writer.close();
  return json.take();
}

}  // namespace callroll
