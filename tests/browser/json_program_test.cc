// callroll-view --json on lists built from the bulletin format, its output
// read back by Python's own JSON parser (json_summary.py): what a program
// fed with the list gets.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_run.h"
#include "core/text.h"
#include "support/bulletin_bytes.h"
#include "support/bytes.h"
#include "support/temp_dir.h"
#include "support/worked_example.h"

namespace callroll::testkit {
namespace {

// One caller of a built list, its fields as the bulletin holds them.
struct Caller {
  std::string name;  // code page 437
  std::string utf8Name;
  int intensity;
  int foreground;
  std::string time;
  std::string speed;  // fitted to 5
  std::string node;   // fitted to 4
  bool olderLayout = false;
};

Caller numbered(int n) {
  const std::string name = "CALLER " + std::to_string(n);
  return {name,          name,      (n / 7) % 2,
          31 + n % 7,    " 9:05p",  fit(" " + std::to_string(n), 5),
          fit("  1", 4), n % 3 == 0};
}

std::vector<Caller> numberedList(int count) {
  std::vector<Caller> list;
  for (int n = count; n >= 1; --n) list.push_back(numbered(n));
  return list;
}

std::string colourBulletin(const std::vector<Caller>& callers) {
  std::vector<ListLine> lines;
  for (const Caller& caller : callers) {
    const std::string body = caller.olderLayout
                                 ? oldLayoutBody(caller.name, "DAYTON, OH", " Jan. 5", caller.time,
                                                 caller.speed, caller.node)
                                 : entryBody(caller.name, "DAYTON, OH", " Jan. 5", caller.time,
                                             caller.speed, caller.node);
    lines.push_back({entryPrefix(caller.intensity, caller.foreground), body});
  }
  return sampleBoardBulletin(BulletinVariant::Colour, lines);
}

std::string unpadded(const std::string& text) {
  return std::string(trimLeadingBlanks(trimTrailingBlanks(text)));
}

// What json_summary.py prints for the list: board and count, then a line a caller.
std::string summary(const std::string& board, const std::vector<Caller>& callers) {
  std::string out = "1|" + board + "|" + std::to_string(callers.size()) + "\n";
  for (const Caller& caller : callers) {
    out += caller.utf8Name + "|DAYTON, OH|Jan. 5|" + unpadded(caller.time) +
           "|Baud=" + unpadded(caller.speed) + "|Node=" + unpadded(caller.node) + "|" +
           std::to_string(caller.intensity) + " " + std::to_string(caller.foreground) + "\n";
  }
  return out;
}

class JsonProgram : public ::testing::Test {
 protected:
  // The summary of the list written for the bulletin, which must be read
  // without a message.
  std::string listOf(const std::string& bulletin) {
    dir_.write("CALLERS.ANS", bulletin);
    const CommandResult result = runCommand(
        {viewerPath(), "--json", "-o", dir_.file("list.json"), dir_.file("CALLERS.ANS")});
    EXPECT_EQ(0, result.exitStatus);
    EXPECT_EQ("", result.errors);
    const CommandResult read = runCommand(
        {"python3", CALLROLL_JSON_SUMMARY, dir_.file("list.json"), dir_.file("CALLERS.ANS")});
    EXPECT_EQ(0, read.exitStatus) << read.errors;
    return read.output;
  }

  ScopedTempDir dir_;
};

TEST_F(JsonProgram, ListsOfEverySize) {
  for (const int count : {1, 24, 9999}) {
    const std::vector<Caller> callers = numberedList(count);
    EXPECT_EQ(summary("Example Board", callers), listOf(colourBulletin(callers))) << count;
  }
}

TEST_F(JsonProgram, ListStartedOverIsEmpty) {
  EXPECT_EQ("1|None|0\n", listOf("\r\n"));
  EXPECT_EQ("1|Example Board|0\n", listOf(colourBulletin({})));
}

TEST_F(JsonProgram, CodePage437AndControlBytesComeOutAsUtf8Text) {
  // É is byte 144 in code page 437; a tab and a quote cannot stand raw in JSON.
  const std::vector<Caller> callers = {
      {"JOS" + byte(144) + " \"PEPE\"", "JOS\xc3\x89 \"PEPE\"", 1, 35, " 9:05p", " 2400", "  1 "},
      {"TAB\tAND\\", "TAB\tAND\\", 0, 31, "12:00a", "  300", "  2 "},
  };
  EXPECT_EQ(summary("Example Board", callers), listOf(colourBulletin(callers)));
}

TEST_F(JsonProgram, DamagedBulletinIsAnErrorAndWritesNothing) {
  std::string damaged = colourBulletin(numberedList(3));
  // The second entry's line (line 7) blanked out: no edge is left in it.
  const std::size_t start = damaged.rfind(kCrLf, damaged.find("CALLER 2")) + 2;
  const std::size_t end = damaged.find(kCrLf, start);
  damaged.replace(start, end - start, std::string(77, ' '));
  dir_.write("CALLERS.ANS", damaged);
  dir_.write("list.json", "the last good list");
  const CommandResult result =
      runCommand({viewerPath(), "--json", "-o", dir_.file("list.json"), dir_.file("CALLERS.ANS")});
  EXPECT_EQ(1, result.exitStatus);
  EXPECT_EQ("callroll-view: " + dir_.file("CALLERS.ANS") +
                ": a damaged list: line 7 has no left edge (byte 186)\n",
            result.errors);
  EXPECT_EQ("", result.output);
  EXPECT_EQ("the last good list", dir_.read("list.json"));
}

}  // namespace
}  // namespace callroll::testkit
