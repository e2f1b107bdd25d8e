#include "viewer/terminal_rendering.h"

#include <gtest/gtest.h>

#include <string>

#include "support/bytes.h"

namespace callroll {
namespace {

using testkit::byte;
using testkit::bytesEqual;
using testkit::kEsc;
using testkit::sgr;

std::string rendered(const std::string& bulletin) {
  StringSink out;
  renderTerminal(bulletin, out);
  return out.take();
}

TEST(TerminalRendering, CodePage437AsUtf8SequencesKept) {
  const std::string esc(kEsc);
  struct Row {
    const char* name;
    std::string bulletin;
    std::string shown;
  };
  const Row rows[] = {
      {"plain frame", byte(201) + byte(205) + byte(187) + "\r\n", "╔═╗\r\n"},
      {"colours kept, reset at the end", sgr(0, 36) + byte(186) + sgr(1, 35) + "A",
       sgr(0, 36) + "║" + sgr(1, 35) + "A" + sgr(0)},
      {"cursor save and restore kept", esc + "[s{NS" + esc + "[u ", esc + "[s{NS" + esc + "[u "},
      {"clear homes the cursor", esc + "[2JA", esc + "[H" + esc + "[2JA"},
      {"FF clears", "{NS" + byte(12) + "\r\n", "{NS" + esc + "[H" + esc + "[2J\r\n"},
      {"glyph for a head code byte", byte(2), "☻"},
      {"unknown sequence drawn", esc + "[5mA", "^[[5mA"},
      {"BEL drawn", byte(7), "^G"},
  };
  for (const Row& row : rows)
    EXPECT_TRUE(bytesEqual(row.shown, rendered(row.bulletin))) << row.name;
}

}  // namespace
}  // namespace callroll
