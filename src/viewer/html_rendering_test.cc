#include "viewer/html_rendering.h"

#include <gtest/gtest.h>

#include <string>

#include "support/bytes.h"

namespace callroll {
namespace {

using testkit::byte;
using testkit::kEsc;
using testkit::sgr;

std::string pageOf(std::string_view bulletin, std::string_view boardName,
                   const std::optional<ListTime>& updated = std::nullopt) {
  StringSink page;
  renderHtml(bulletin, boardName, updated, page);
  return page.take();
}

// What the page holds between <pre> and </pre>.
std::string screenOf(const std::string& bulletin) {
  const std::string page = pageOf(bulletin, "CALLERS.ANS");
  const std::string open = "<pre>\n";
  const std::size_t start = page.find(open) + open.size();
  return page.substr(start, page.find("</pre>") - start);
}

TEST(HtmlRendering, RowsAndColouredRuns) {
  struct Row {
    const char* name;
    std::string bulletin;
    std::string screen;
  };
  const Row rows[] = {
      {"default colours need no span", "plain\r\n", "plain\n"},
      {"frame in cyan", sgr(0, 36) + byte(201) + byte(205) + byte(187),
       "<span class=\"f6\">╔═╗</span>\n"},
      {"bright foregrounds", sgr(1, 35) + "A" + sgr(0, 34) + "B" + sgr(1, 30) + "C",
       "<span class=\"f13\">A</span><span class=\"f4\">B</span><span class=\"f8\">C</span>\n"},
      {"header highlight", sgr(30, 47) + "Head" + sgr(0, 40) + " ",
       "<span class=\"f0 b7\">Head</span>\n"},
      {"an empty first row survives the parser", "\r\nA", "\nA\n"},
      {"text escaped", "<a & b>", "&lt;a &amp; b&gt;\n"},
      {"no escape byte reaches the page", std::string(kEsc) + "[5m", "^[[5m\n"},
  };
  for (const Row& row : rows) EXPECT_EQ(row.screen, screenOf(row.bulletin)) << row.name;
}

TEST(HtmlRendering, SelfContainedPageOnBlack) {
  const std::string page = pageOf("x", "A<B>&C.ANS");
  EXPECT_TRUE(page.starts_with("<!DOCTYPE html>\n<html lang=\"en\">\n"));
  EXPECT_NE(std::string::npos, page.find("<meta charset=\"utf-8\">"));
  // A phone lays the page out at its own width, not a desktop's (the
  // browser test shows the list fitting it).
  EXPECT_NE(std::string::npos,
            page.find("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"));
  // The title says what the page is, the board's name after an en dash.
  EXPECT_NE(std::string::npos,
            page.find("<title>Last callers \xe2\x80\x93 A&lt;B&gt;&amp;C.ANS</title>"));
  EXPECT_NE(std::string::npos, page.find("html,body{margin:0;background:#000000;"));
  for (const char* rule : {".f0{color:#000000}", ".f3{color:#aa5500}", ".f7{color:#aaaaaa}",
                           ".f8{color:#555555}", ".f11{color:#ffff55}", ".f15{color:#ffffff}",
                           ".b4{background:#0000aa}", ".b7{background:#aaaaaa}"}) {
    EXPECT_NE(std::string::npos, page.find(rule)) << rule;
  }
  for (const char* outside : {"<script", "<link", "src=", "url(", "@import"}) {
    EXPECT_EQ(std::string::npos, page.find(outside)) << outside;
  }
}

// Below the list, when the time is known; the list itself is untouched.
TEST(HtmlRendering, ThePageSaysWhenTheListWasLastUpdated) {
  const ListTime time{2027, 1, 5, 21, 5, 0, -300};
  const std::string page = pageOf("x", "CALLERS.ANS", time);
  EXPECT_NE(std::string::npos,
            page.find("</pre><p style=\"margin:0 16px;font-family:sans-serif;font-size:small;"
                      "color:#aaaaaa\">Last updated <time datetime=\"2027-01-05T21:05:00-05:00\">"
                      "2027-01-05 21:05 -05:00</time></p></body>\n</html>\n"))
      << page;
  EXPECT_EQ(pageOf("x", "CALLERS.ANS").substr(0, page.find("</pre>")),
            page.substr(0, page.find("</pre>")));
  EXPECT_EQ(std::string::npos, pageOf("x", "CALLERS.ANS").find("Last updated"));
}

TEST(EscapeHtml, TheThreeCharacters) {
  EXPECT_EQ("a &amp;&amp; b &lt;c&gt; \"d\" 'e'", escapeHtml("a && b <c> \"d\" 'e'"));
}

}  // namespace
}  // namespace callroll
