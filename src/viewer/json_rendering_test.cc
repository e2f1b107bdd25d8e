#include "viewer/json_rendering.h"

#include <gtest/gtest.h>

#include <string>

namespace callroll {
namespace {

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

TEST(JsonRendering, OneEntryALine) {
  CallerList list;
  list.boardName = "Example Board";
  list.column1Heading = "Baud";
  list.column2Heading = "Node";
  list.callers = {{"ALICE BAKER", "SPRINGFIELD, IL", "Jan. 5", "9:05p", "2400", "1", {{1, 35}}},
                  {"BOB CARTER", "DAYTON, OH", "Jan. 5", "8:47p", "9600", "2", std::nullopt}};
  const std::string columns = R"("columns": [{"heading": "Baud", "text": ")";
  EXPECT_EQ(
      "{\n"
      "  \"version\": 1,\n"
      "  \"board\": \"Example Board\",\n"
      "  \"updated\": \"2027-01-05T21:05:00-05:00\",\n"
      "  \"count\": 2,\n"
      "  \"callers\": [\n"
      R"(    {"name": "ALICE BAKER", "place": "SPRINGFIELD, IL", "date": "Jan. 5", "time": "9:05p", )" +
          columns + R"(2400"}, {"heading": "Node", "text": "1"}], "colour": [1, 35]},)" + "\n" +
          R"(    {"name": "BOB CARTER", "place": "DAYTON, OH", "date": "Jan. 5", "time": "8:47p", )" +
          columns + R"(9600"}, {"heading": "Node", "text": "2"}], "colour": null})" +
          "\n"
          "  ]\n"
          "}\n",
      renderJson(list, "2027-01-05T21:05:00-05:00"));
}

TEST(JsonRendering, TextIsUtf8WithControlsEscaped) {
  struct Row {
    std::string cp437;
    const char* json;
  };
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
    EXPECT_NE(std::string::npos, json.find("{\"name\": " + std::string(row.json) + ", "))
        << row.json << "\n"
        << json;
  }
}

TEST(JsonRendering, BoardNameIsTakenAsUtf8) {
  CallerList list;
  list.boardName = "Caf\xc3\xa9 \"B\"";
  EXPECT_NE(std::string::npos,
            renderJson(list).find("\n  \"board\": \"Caf\xc3\xa9 \\\"B\\\"\",\n"));
}

}  // namespace
}  // namespace callroll
