#include "viewer/bulletin_title.h"

#include <gtest/gtest.h>

#include <string>

#include "support/bytes.h"

namespace callroll {
namespace {

using testkit::sgr;

// A title line as the bulletin format lays it out, with the title colour T.
std::string titleLine(const std::string& name, const std::string& colour) {
  return colour + " /" + std::string(10, ' ') + "These are the last 2 Callers to visit  " + name +
         std::string(11, ' ') + colour + "\\" + sgr(0) + "\r\n";
}

TEST(BoardNameOfTitle, FromEitherVariant) {
  const std::string controlLine = "\x1b[2J\x1b[s{NS\x1b[u           \r\n";
  EXPECT_EQ("Example Board",
            boardNameOfTitle(controlLine + titleLine("Example Board", sgr(1, 37, 40))));
  EXPECT_EQ("Example Board", boardNameOfTitle("{NS\f\r\n" + titleLine("Example Board", "")));
  // Code page 437 in the name comes out as UTF-8, leading blanks kept.
  EXPECT_EQ("  Caf\xC3\xA9 \xE2\x95\x90", boardNameOfTitle(titleLine("  Caf\x82 \xCD", "")));
}

TEST(BoardNameOfTitle, NothingWithoutATitleLine) {
  EXPECT_EQ(std::nullopt, boardNameOfTitle(""));
  EXPECT_EQ(std::nullopt, boardNameOfTitle("some other text file\r\n"));
  EXPECT_EQ(std::nullopt, boardNameOfTitle(titleLine("", "")));
  EXPECT_EQ(std::nullopt, boardNameOfTitle("Callers to visit  cut short"));
}

}  // namespace
}  // namespace callroll
