#include "bulletin/pending_entries.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bulletin/bulletin_composer.h"
#include "support/bytes.h"
#include "support/worked_example.h"

namespace callroll {
namespace {

using testkit::byte;
using testkit::entryBody;
using testkit::sgr;

const std::string kCrLf = "\r\n";

TEST(PendingEntries, AFileHoldsTheEntrysColumnsAndALineEnd) {
  const CallerEntry alice{
      "ALICE BAKER", "SPRINGFIELD, IL", " Jan. 5", " 9:05p", " 2400", "  1 ", "Baud", "Node"};
  EXPECT_EQ(testkit::aliceBody() + kCrLf, pendingEntryFile(alice));
  EXPECT_EQ(testkit::aliceBody(), pendingEntryBody(pendingEntryFile(alice)));
}

TEST(PendingEntries, AFileNoRunWroteIsNotTakenIn) {
  const std::string body = testkit::aliceBody();
  const struct {
    const char* what;
    std::string file;
  } cases[] = {
      {"no line end", body},
      {"a lone LF", body + "\n"},
      {"a byte short", body.substr(1) + kCrLf},
      {"a byte over", body + " " + kCrLf},
      {"two entries", body + kCrLf + body + kCrLf},
      {"an escape sequence", "\x1b[2J" + body.substr(4) + kCrLf},
      {"a CR inside", "\r" + body.substr(1) + kCrLf},
      {"byte 26, the end-of-file mark", byte(26) + body.substr(1) + kCrLf},
      {"byte 127", byte(127) + body.substr(1) + kCrLf},
      {"byte 200, the bottom border's corner", byte(200) + body.substr(1) + kCrLf},
      {"byte 255, the telnet command byte", byte(255) + body.substr(1) + kCrLf},
      {"nothing", ""},
  };
  for (const auto& [what, file] : cases) EXPECT_FALSE(pendingEntryBody(file)) << what;
}

TEST(PendingEntries, TakenInAsIfEachHadBeenWrittenInTurn) {
  const std::string older = entryBody("CAROL", "AKRON", " Jan. 5", " 9:01p", " 2400", "  2 ");
  const std::string newer = entryBody("DAVE", "BOISE", " Jan. 5", " 9:03p", " 2400", "  3 ");
  BulletinHistory history;
  history.keep(byte(186) + " " + sgr(1, 34), testkit::bobBody());
  history.newestColour = {1, 34};

  takeInPendingEntries({older, newer}, 10, history);

  ASSERT_EQ(3u, history.entries.size());
  EXPECT_EQ(byte(186) + " " + sgr(1, 36), history.entries[0].prefix());
  EXPECT_EQ(newer, history.entries[0].body());
  EXPECT_EQ(byte(186) + " " + sgr(1, 35), history.entries[1].prefix());
  EXPECT_EQ(older, history.entries[1].body());
  EXPECT_EQ(testkit::bobBody(), history.entries[2].body());
  EXPECT_EQ((EntryColour{1, 36}), history.newestColour);
}

TEST(PendingEntries, TheOldestGoFirstWhenTheListIsFull) {
  const std::string older = entryBody("CAROL", "AKRON", " Jan. 5", " 9:01p", " 2400", "  2 ");
  const std::string newer = entryBody("DAVE", "BOISE", " Jan. 5", " 9:03p", " 2400", "  3 ");
  const struct {
    int callerCount;
    std::vector<std::string> bodies;
  } cases[] = {{1, {}}, {2, {newer}}, {3, {newer, older}}, {4, {newer, older, testkit::bobBody()}}};
  for (const auto& [callerCount, bodies] : cases) {
    BulletinHistory history;
    history.keep(byte(186) + " " + sgr(1, 34), testkit::bobBody());
    takeInPendingEntries({older, newer}, callerCount, history);
    std::vector<std::string> kept;
    for (const KeptEntry& entry : history.entries) kept.emplace_back(entry.body());
    EXPECT_EQ(bodies, kept) << callerCount;
  }
}

}  // namespace
}  // namespace callroll
