#include "core/byte_sink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace callroll {
namespace {

// A sink of four bytes that records each part handed on.
class RecordingSink final : public ByteSink {
 public:
  RecordingSink() : ByteSink(buffer_, sizeof buffer_) {}
  std::vector<std::string> drained;

 private:
  void drain(std::string_view bytes) override { drained.emplace_back(bytes); }
  char buffer_[4];
};

// In the fourth row "a" is topped up with "bcd" and drained; the six bytes left would fill the
// buffer again, so they go on in one piece. Empty parts cause no drain.
TEST(ByteSinkTest, PartsGatherUntilTheBufferFillsAndLargePartsPassStraightOn) {
  const struct {
    std::vector<std::string> parts;
    std::vector<std::string> drained;
  } rows[] = {
      {{"ab", "c"}, {"abc"}},
      {{"ab", "cd"}, {"abcd"}},
      {{"abc", "de"}, {"abcd", "e"}},
      {{"a", "bcdefghij", "k"}, {"abcd", "efghij", "k"}},
      {{"abcdefgh"}, {"abcd", "efgh"}},
      {{"", "a", ""}, {"a"}},
      {{}, {}},
  };
  for (const auto& row : rows) {
    RecordingSink sink;
    for (const std::string& part : row.parts) sink.append(part);
    sink.flush();
    EXPECT_EQ(row.drained, sink.drained) << row.parts.size() << " parts";
  }
}

// A default view holds no bytes and points at none: taken like any empty
// part (the sanitizers' run catches a copy from nowhere).
TEST(ByteSinkTest, AViewOfNothingIsTakenAsAnEmptyPart) {
  RecordingSink sink;
  sink.append(std::string_view());
  sink.appendParts(std::string_view(), "ab", std::string_view());
  sink.flush();
  EXPECT_EQ((std::vector<std::string>{"ab"}), sink.drained);
}

TEST(StringSinkTest, TakesEverythingAppendedInOrder) {
  StringSink sink;
  std::string expected;
  // Lengths run from 0 to 6 and add up to 8994 bytes, so the 4096-byte buffer fills in mid-part.
  for (int part = 0; part < 3000; ++part) {
    const std::string text(static_cast<std::size_t>(part % 7), static_cast<char>('a' + part % 26));
    sink.append(text);
    expected += text;
  }
  sink.append(std::string(10000, 'z'));
  expected += std::string(10000, 'z');
  EXPECT_EQ(expected, sink.take());
  EXPECT_EQ("", sink.take());
}

}  // namespace
}  // namespace callroll
