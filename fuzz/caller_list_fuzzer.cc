// The viewer's list reading over any bulletin a sysop may hand it: either
// variant, left by a crash, an older version or an editor. Whatever it
// holds, the list read has its columns' widths and no padding, a damaged
// list gives no callers, its JSON is valid UTF-8 with no raw control byte
// and the same whether written entry by entry from the bulletin or from the
// list read whole, and the viewer reads the list the door would take back from the same
// colour bulletin: the same callers in the same order, or a failure where
// the door fails.
//
// Input: the bulletin's bytes.

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "bulletin/history_reader.h"
#include "core/byte_sink.h"
#include "core/run_failure.h"
#include "core/text.h"
#include "core/text_lines.h"
#include "fuzz_check.h"
#include "viewer/caller_list.h"
#include "viewer/json_rendering.h"

namespace callroll {
namespace {

using fuzz::check;

bool unpadded(std::string_view text, std::size_t width) {
  return text.size() <= width && !text.starts_with(' ') && !text.ends_with(' ');
}

void checkFields(const ListedCaller& caller) {
  check(unpadded(caller.name, 24) && unpadded(caller.place, 19) && unpadded(caller.date, 7) &&
            unpadded(caller.time, 6) && unpadded(caller.column1, 5) && unpadded(caller.column2, 4),
        "every field fits its column without padding");
}

// Well-formed UTF-8: shortest forms only, no surrogates, nothing past U+10FFFF.
bool validUtf8(std::string_view text) {
  struct Form {
    unsigned char mask, lead;  // the lead byte's fixed bits and their value
    std::size_t length;
    char32_t least;  // the smallest code point the form may carry
  };
  constexpr Form kForms[] = {{0x80, 0x00, 1, 0x0},
                             {0xe0, 0xc0, 2, 0x80},
                             {0xf0, 0xe0, 3, 0x800},
                             {0xf8, 0xf0, 4, 0x10000}};
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const Form* form = nullptr;
    for (const Form& candidate : kForms) {
      if ((lead & candidate.mask) == candidate.lead) form = &candidate;
    }
    if (form == nullptr || text.size() - i < form->length) return false;
    char32_t point = lead & static_cast<unsigned char>(~form->mask);
    for (std::size_t k = 1; k < form->length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xc0) != 0x80) return false;
      point = (point << 6) | (next & 0x3f);
    }
    if (point < form->least || point > 0x10ffff || (point >= 0xd800 && point <= 0xdfff)) {
      return false;
    }
    i += form->length;
  }
  return true;
}

void checkJson(std::string_view bulletin, const CallerListReading& reading) {
  const std::string json = renderJson(reading.list);
  check(validUtf8(json), "the JSON is valid UTF-8");
  for (const char byte : json) {
    check(static_cast<unsigned char>(byte) >= 0x20 || byte == '\n',
          "the JSON holds no raw control byte");
  }
  StringSink streamed;
  const std::string damage = writeJsonList(bulletin, "", streamed);
  check(damage == reading.error, "the JSON written entry by entry finds the same damage");
  check(streamed.take() == (damage.empty() ? json : ""),
        "the JSON written entry by entry is that of the list read whole, or nothing");
}

// The text of the body's column at the 1-based position, unpadded.
std::string_view columnOf(std::string_view body, std::size_t position, std::size_t count) {
  const std::string_view column = body.substr(std::min(position - 1, body.size()), count);
  return trimLeadingBlanks(trimTrailingBlanks(column));
}

// The door, reading the same bytes as its kept list with no cut at a caller
// count, takes exactly the callers the viewer lists.
void checkAgainstTheDoor(std::string_view bulletin, const CallerListReading& reading) {
  BulletinHistory history;
  bool doorFailed = false;
  try {
    parseHistory(std::string(bulletin), INT_MAX, history);
  } catch (const RunFailure&) {
    doorFailed = true;
  }
  // A list started over (nothing but empty lines) the door starts over once
  // more; the viewer shows it as the empty list it is.
  TextLines lines(bulletin);
  const bool startedOver = lines.text().find_first_not_of("\r\n") == std::string_view::npos;
  check(doorFailed == (!reading.error.empty() || startedOver),
        "the viewer finds a list damaged where the door does");
  if (doorFailed) return;
  check(history.entries.size() == reading.list.callers.size(),
        "the viewer lists the callers the door keeps");
  for (std::size_t i = 0; i < history.entries.size(); ++i) {
    const std::string_view body = history.entries[i].body();
    const ListedCaller& caller = reading.list.callers[i];
    check(caller.name == columnOf(body, 1, 24) && caller.place == columnOf(body, 27, 19) &&
              caller.date == columnOf(body, 47, 7) && caller.time == columnOf(body, 56, 6) &&
              caller.column1 == columnOf(body, 63, 5) && caller.column2 == columnOf(body, 70, 4),
          "each caller's columns are those of the door's entry");
  }
}

}  // namespace
}  // namespace callroll

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace callroll;
  // As the viewer is handed a file: up to its end-of-file mark.
  std::string_view bulletin = fuzz::bytesOf(data, size);
  bulletin = bulletin.substr(0, bulletin.find(kEndOfFileMark));

  const CallerListReading reading = readCallerList(bulletin);
  check(reading.error.empty() || reading.list.callers.empty(), "a damaged list lists no caller");
  for (const ListedCaller& caller : reading.list.callers) checkFields(caller);
  checkJson(bulletin, reading);

  // The door reads only the colour variant; the viewer takes a first line
  // ending with FF and not starting with ESC for the plain one.
  const std::string_view firstLine = bulletin.substr(0, bulletin.find_first_of("\r\n"));
  if (!firstLine.ends_with('\f') || firstLine.starts_with('\x1b')) {
    checkAgainstTheDoor(bulletin, reading);
  }
  return 0;
}
