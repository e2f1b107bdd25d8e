#include "bulletin/kept_entries.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/kept_list_lines.h"

namespace callroll {
namespace {

// Written lines one after the other, entry n's body all the letter 'a' + n.
std::string writtenLines(std::size_t count) {
  std::string lines;
  for (std::size_t entry = 0; entry < count; ++entry) {
    lines += "\xba \x1b[1;35m" + std::string(kEntryBodySize, static_cast<char>('a' + entry)) +
             std::string(kColourEntryEnd) + "\r\n";
  }
  return lines;
}

std::vector<std::string> bodiesOf(const KeptEntries& entries) {
  std::vector<std::string> bodies;
  for (const KeptEntry& entry : entries) bodies.emplace_back(entry.body());
  // Each entry by its index is the one the iteration gave.
  for (std::size_t index = 0; index < entries.size(); ++index) {
    EXPECT_EQ(bodies[index], entries[index].body()) << index;
  }
  return bodies;
}

std::string body(char letter) { return std::string(kEntryBodySize, letter); }

TEST(KeptEntries, WrittenLinesAndSingleEntriesKeepTheirOrder) {
  const std::string lines = writtenLines(5);
  const std::string single = "\xba \x1b[0;31m" + body('z');
  const KeptEntry alone(single.data(), kColourEntryPrefixSize, kEntryBodySize);
  KeptEntries entries;
  entries.appendWrittenLines(lines.data(), 2);
  // Lines that go on where the run ended join it.
  entries.appendWrittenLines(lines.data() + 2 * kWrittenEntryLineSize, 1);
  entries.push_back(alone);
  entries.appendWrittenLines(lines.data() + 3 * kWrittenEntryLineSize, 2);
  entries.appendWrittenLines(lines.data(), 0);
  ASSERT_EQ(6u, entries.size());
  EXPECT_EQ(3u, entries.runs().size());
  EXPECT_EQ(
      (std::vector<std::string>{body('a'), body('b'), body('c'), body('z'), body('d'), body('e')}),
      bodiesOf(entries));
  EXPECT_EQ("\xba \x1b[1;35m", entries.front().prefix());
  EXPECT_EQ(std::string_view(lines).substr(0, 3 * kWrittenEntryLineSize),
            entries.runs()[0].lines());
  EXPECT_EQ("", entries.runs()[1].lines());
}

TEST(KeptEntries, PrependAndTruncate) {
  const std::string lines = writtenLines(4);
  const std::string newer = "\xba \x1b[0;31m" + body('y') + "\xba \x1b[0;32m" + body('x');
  const std::vector<KeptEntry> taken = {
      KeptEntry(newer.data(), kColourEntryPrefixSize, kEntryBodySize),
      KeptEntry(newer.data() + kColourEntryPrefixSize + kEntryBodySize, kColourEntryPrefixSize,
                kEntryBodySize)};
  struct Row {
    std::size_t kept;
    std::vector<std::string> bodies;
  };
  const Row rows[] = {
      {0, {}},
      {1, {body('y')}},
      {3, {body('y'), body('x'), body('a')}},
      {5, {body('y'), body('x'), body('a'), body('b'), body('c')}},
      {6, {body('y'), body('x'), body('a'), body('b'), body('c'), body('d')}},
      {9, {body('y'), body('x'), body('a'), body('b'), body('c'), body('d')}},
  };
  for (const Row& row : rows) {
    KeptEntries entries;
    entries.appendWrittenLines(lines.data(), 4);
    entries.prepend(taken);
    entries.truncate(row.kept);
    EXPECT_EQ(row.bodies.size(), entries.size()) << row.kept;
    EXPECT_EQ(row.bodies, bodiesOf(entries)) << row.kept;
    EXPECT_EQ(row.bodies.empty(), entries.empty()) << row.kept;
    // Entries taken in after the truncation go on at the end.
    entries.push_back(taken[0]);
    EXPECT_EQ(body('y'), entries[entries.size() - 1].body()) << row.kept;
  }
}

}  // namespace
}  // namespace callroll
