/*
 * Checks the JSON form of a list of callers along two paths: renderJson from a CallerList in
 * memory, and writeJsonList straight from a bulletin's bytes into a sink. Literal text pins the
 * layout for both through exampleJson. Beyond that, the bulletin path is compared with renderJson
 * of what readCallerList finds in the same bytes, so the two have to change together. The last
 * tests cover a damaged list and the escaping of text.
 */
#include "viewer/json_rendering.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text.h"
#include "support/bulletin_bytes.h"
#include "support/bytes.h"
#include "support/worked_example.h"

namespace callroll {
namespace {

using testkit::byte;
using testkit::entryBody;
using testkit::entryPrefix;
using testkit::ListLine;
using testkit::oldLayoutBody;
using testkit::sampleBoardBulletin;

// What writeJsonList appends for bulletin, and its answer.
struct Written {
  std::string json;
  // Empty when the list was written; otherwise it says what is wrong and in which line.
  std::string damage;
};
Written written(const std::string& bulletin, std::string_view updated = {}) {
  StringSink out;
  // A statement of its own, since the text may be taken only after the writing: in the braces
  // below, out.take() is evaluated first.
  const std::string damage = writeJsonList(bulletin, updated, out);
  return {out.take(), damage};
}

TEST(JsonRendering, EmptyListWithoutTitle) {
  EXPECT_EQ(
      "{\n"
      "  \"version\": 1,\n"
      "  \"board\": null,\n"
      "  \"updated\": null,\n"
      "  \"count\": 0,\n"
      "  \"callers\": []\n"
      "}\n",
      renderJson(CallerList{}));
}

// The worked example's list as JSON, updated at 21:05 on 5 January 2027,
// Bob's colour as given.
std::string exampleJson(const std::string& bobColour) {
  // Stops inside the open string of the first column's text, so that each entry goes on with its
  // own value, such as 2400, and closes the quote itself.
  const std::string columns = R"("columns": [{"heading": "Baud", "text": ")";
  return "{\n"
         "  \"version\": 1,\n"
         "  \"board\": \"Example Board\",\n"
         "  \"updated\": \"2027-01-05T21:05:00-05:00\",\n"
         "  \"count\": 2,\n"
         "  \"callers\": [\n"
         R"(    {"name": "ALICE BAKER", "place": "SPRINGFIELD, IL", "date": "Jan. 5", "time": "9:05p", )" +
         columns + R"(2400"}, {"heading": "Node", "text": "1"}], "colour": [1, 35]},)" + "\n" +
         R"(    {"name": "BOB CARTER", "place": "DAYTON, OH", "date": "Jan. 5", "time": "8:47p", )" +
         columns + R"(9600"}, {"heading": "Node", "text": "2"}], "colour": )" + bobColour +
         "}\n"
         "  ]\n"
         "}\n";
}

TEST(JsonRendering, OneEntryALine) {
  CallerList list;
  list.boardName = "Example Board";
  list.column1Heading = "Baud";
  list.column2Heading = "Node";
  // The last member is the optional colour: Alice's pair becomes [1, 35], Bob's missing one
  // becomes null.
  list.callers = {{"ALICE BAKER", "SPRINGFIELD, IL", "Jan. 5", "9:05p", "2400", "1", {{1, 35}}},
                  {"BOB CARTER", "DAYTON, OH", "Jan. 5", "8:47p", "9600", "2", std::nullopt}};
  EXPECT_EQ(exampleJson("null"), renderJson(list, "2027-01-05T21:05:00-05:00"));
}

TEST(JsonRendering, WrittenStraightFromTheBulletin) {
  // Here Bob has a colour, 1 and 34, because it is read from the sequence before his name; the
  // list built by hand above leaves it out.
  const Written example = written(testkit::exampleColourBulletin(), "2027-01-05T21:05:00-05:00");
  EXPECT_EQ("", example.damage);
  EXPECT_EQ(exampleJson("[1, 34]"), example.json);
}

// Entry by entry, the JSON is that of the list read whole: the count ahead
// of the entries, every entry in order, bodies in the older layout moved.
TEST(JsonRendering, WrittenEntryByEntryAsFromTheListReadWhole) {
  std::vector<ListLine> full;
  // The remainders mix the cases: every third entry is in the older layout, and every fifth name
  // ends in a byte above ASCII and a quote, so that it needs both conversion and escaping. Entry
  // 15 has both, with the prefix values 15 % 2 = 1 and 31 + 15 % 7 = 32.
  for (int n = 9999; n >= 1; --n) {
    const std::string name = "CALLER " + std::to_string(n) + (n % 5 == 0 ? "\x82\"" : "");
    full.push_back({entryPrefix(n % 2, 31 + n % 7),
                    n % 3 == 0 ? oldLayoutBody(name, "DAYTON, OH", " Jan. 5", " 9:05p", " 2400",
                                               fit(std::to_string(n % 100), 4))
                               : entryBody(name, "DAYTON, OH", " Jan. 5", " 9:05p", " 2400",
                                           fit(std::to_string(n % 100), 4))});
  }
  // Besides the long list, the edges: a list without entries, a lone line end, no bytes at all,
  // and a NUL ahead of a sound bulletin. The NUL needs the length given, or the string would end
  // before it.
  const std::string rows[] = {
      testkit::examplePlainBulletin(),
      sampleBoardBulletin(BulletinVariant::Colour, full),
      sampleBoardBulletin(BulletinVariant::Colour, {}),
      "\r\n",
      "",
      std::string("\0", 1) + testkit::exampleColourBulletin(),
  };
  for (const std::string& bulletin : rows) {
    // Without an update time, as in the renderJson call below, so that both give null for it.
    const Written entryByEntry = written(bulletin);
    EXPECT_EQ("", entryByEntry.damage);
    EXPECT_EQ(renderJson(readCallerList(bulletin).list), entryByEntry.json)
        << bulletin.substr(0, 200);
  }
}

TEST(JsonRendering, ADamagedListWritesNothing) {
  std::string damaged = testkit::exampleColourBulletin();
  // Bob's line (line 7) blanked out, after Alice's sound one.
  const std::size_t bob = damaged.find(byte(186) + " " + testkit::sgr(1, 34));
  damaged.replace(bob, damaged.find("\r\n", bob) - bob, std::string(77, ' '));
  const Written result = written(damaged);
  EXPECT_EQ("a damaged list: line 7 has no left edge (byte 186)", result.damage);
  // Alice's entry is sound and comes first, so a writer that appended entries before checking the
  // rest would leave text here.
  EXPECT_EQ("", result.json);
}

TEST(JsonRendering, TextIsUtf8WithControlsEscaped) {
  struct Row {
    std::string cp437;
    const char* json;
  };
  // The angle brackets and the ampersand are escaped although JSON doesn't ask for it: within a
  // page's script element a literal closing tag would end the script. DEL (7f) is escaped too,
  // beyond the controls below 0x20 that JSON requires.
  const Row rows[] = {
      {"Caf\x82 \xcd\xb3", "\"Caf\xc3\xa9 \xe2\x95\x90\xe2\x94\x82\""},  // é ═ │
      {"say \"hi\" \\o/", R"("say \"hi\" \\o/")"},
      {std::string("\x01\t\n\r\x1b\x7f", 6), R"("\u0001\u0009\u000a\u000d\u001b\u007f")"},
      {"</script>", R"("\u003c/script\u003e")"},
      {"<!-- & -->", R"("\u003c!-- \u0026 --\u003e")"},
      {"</SCRIPT", R"("\u003c/SCRIPT")"},
  };
  for (const Row& row : rows) {
    CallerList list;
    list.callers = {{row.cp437, "", "", "", "", "", std::nullopt}};
    const std::string json = renderJson(list);
    // The key before the value and the comma after it pin both ends, so extra characters around
    // the name fail the test.
    EXPECT_NE(std::string::npos, json.find("{\"name\": " + std::string(row.json) + ", "))
        << row.json << "\n"
        << json;
  }
}

TEST(JsonRendering, BoardNameIsTakenAsUtf8) {
  CallerList list;
  // Taken as code page 437, the bytes c3 a9 would come out as two characters, ├ and ⌐, instead of
  // é. The quotes are still escaped.
  list.boardName = "Caf\xc3\xa9 \"B\"";
  EXPECT_NE(std::string::npos,
            renderJson(list).find("\n  \"board\": \"Caf\xc3\xa9 \\\"B\\\"\",\n"));
}

}  // namespace
}  // namespace callroll
