#include "viewer/viewer_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "support/temp_dir.h"

namespace callroll {
namespace {

using testkit::ScopedTempDir;

TEST(ViewerFiles, ReadsTheWholeFile) {
  ScopedTempDir dir;
  const std::string bytes =
      std::string("\xc9\xcd\xbb\r\n\0\x1a tail", 12) + std::string(200000, 'x');
  dir.write("CALLERS.ANS", bytes);
  const FileContents contents = readWholeFile(dir.file("CALLERS.ANS"));
  EXPECT_EQ("", contents.error);
  EXPECT_EQ(bytes, contents.bytes);
}

TEST(ViewerFiles, ReadFailuresAreMessages) {
  ScopedTempDir dir;
  EXPECT_EQ("No such file or directory", readWholeFile(dir.file("MISSING")).error);
  EXPECT_EQ("Is a directory", readWholeFile(dir.path()).error);
  // Just past the limit: refused, not cut.
  dir.write("HUGE", std::string(kLargestBulletin + 1, 'x'));
  const FileContents huge = readWholeFile(dir.file("HUGE"));
  EXPECT_EQ("too large for a bulletin (over 16 MiB)", huge.error);
  EXPECT_EQ("", huge.bytes);
  dir.write("LARGEST", std::string(kLargestBulletin, 'x'));
  EXPECT_EQ("", readWholeFile(dir.file("LARGEST")).error);
}

TEST(ViewerFiles, WritesAndReplacesTheOutput) {
  ScopedTempDir dir;
  dir.write("page.html", std::string(5000, 'o'));
  EXPECT_EQ("", writeOutput(dir.file("page.html"), dir.file("CALLERS.ANS"), "new page"));
  EXPECT_EQ("new page", dir.read("page.html"));
  EXPECT_EQ("No such file or directory",
            writeOutput(dir.file("none/page.html"), dir.file("CALLERS.ANS"), "x"));
}

// The output file is opened at the first write: an output abandoned before
// any leaves the file as it was, one finished without any empties it.
TEST(ViewerFiles, TheOutputIsOpenedWhenFirstWritten) {
  ScopedTempDir dir;
  dir.write("list.json", "the last good list");
  { ViewerOutput abandoned(dir.file("list.json"), dir.file("CALLERS.ANS")); }
  EXPECT_EQ("the last good list", dir.read("list.json"));
  {
    ViewerOutput empty(dir.file("list.json"), dir.file("CALLERS.ANS"));
    EXPECT_EQ("", empty.finish());
  }
  EXPECT_EQ("", dir.read("list.json"));
  // Parts that fill the buffer many times over arrive whole, in order.
  ViewerOutput parts(dir.file("list.json"), dir.file("CALLERS.ANS"));
  std::string expected;
  for (int n = 0; n < 30000; ++n) {
    const std::string part = std::to_string(n) + (n % 1000 == 0 ? std::string(70000, '.') : ",");
    parts.append(part);
    expected += part;
  }
  EXPECT_EQ("", parts.finish());
  EXPECT_EQ(expected, dir.read("list.json"));
}

TEST(ViewerFiles, AFailedWriteIsTheFirstFailure) {
  ViewerOutput full("/dev/full", "CALLERS.ANS");
  full.append(std::string(200000, 'x'));
  full.append("more");
  EXPECT_EQ("No space left on device", full.finish());
}

TEST(ViewerFiles, NeverOverwritesTheBulletin) {
  ScopedTempDir dir;
  dir.write("CALLERS.ANS", "the list");
  ASSERT_EQ(0, ::symlink(dir.file("CALLERS.ANS").c_str(), dir.file("link").c_str()));
  for (const char* output : {"CALLERS.ANS", "link", "./CALLERS.ANS"}) {
    EXPECT_EQ("is the bulletin itself", writeOutput(dir.file(output), dir.file("CALLERS.ANS"), "x"))
        << output;
  }
  EXPECT_EQ("the list", dir.read("CALLERS.ANS"));
}

}  // namespace
}  // namespace callroll
