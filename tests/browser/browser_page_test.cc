// The viewer's HTML page of the worked example's colour bulletin, read as
// text and shown in a real headless Chromium: a screenshot is taken and its
// pixels are checked where the title, the header and the two entries stand.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "command_run.h"
#include "support/temp_dir.h"
#include "support/worked_example.h"
#include "viewer/html_rendering.h"

namespace callroll::testkit {
namespace {

// The page's geometry: screen line r spans the pixel rows from
// kPadding + r * kLineHeight, kLineHeight high.
constexpr int kPadding = kHtmlPagePadding;
constexpr int kLineHeight = kHtmlLineHeight;

// Screen lines of the example on a web page, its control code line left out.
constexpr int kTitleLine = 0;
constexpr int kHeaderLine = 2;
constexpr int kAliceLine = 4;
constexpr int kBobLine = 5;

struct Colour {
  int red;
  int green;
  int blue;
};

// The PC text-screen colours the entries and the frame are in.
constexpr Colour kBrightWhite{0xff, 0xff, 0xff};
constexpr Colour kLightGrey{0xaa, 0xaa, 0xaa};
constexpr Colour kCyan{0x00, 0xaa, 0xaa};
constexpr Colour kBrightMagenta{0xff, 0x55, 0xff};
constexpr Colour kBrightBlue{0x55, 0x55, 0xff};

std::string repeated(const std::string& text, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += text;
  return out;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A binary PPM (P6) as png_to_ppm.py writes it.
struct Image {
  int width = 0;
  int height = 0;
  std::string pixels;  // RGB, row by row

  Colour at(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
    return {static_cast<unsigned char>(pixels[i]), static_cast<unsigned char>(pixels[i + 1]),
            static_cast<unsigned char>(pixels[i + 2])};
  }
};

// "P6", width, height and 255, each followed by one line end.
Image readPpm(const std::string& bytes) {
  Image image;
  std::vector<int> numbers;
  std::string_view rest = bytes;
  if (!rest.starts_with("P6\n")) return {};
  rest.remove_prefix(3);
  for (int i = 0; i < 3; ++i) {
    int value = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
    if (error != std::errc() || end == rest.data() + rest.size()) return {};
    numbers.push_back(value);
    rest.remove_prefix(static_cast<std::size_t>(end - rest.data()) + 1);
  }
  if (numbers[2] != 255) return {};
  image.width = numbers[0];
  image.height = numbers[1];
  image.pixels = std::string(rest);
  if (image.pixels.size() != static_cast<std::size_t>(image.width) * image.height * 3) return {};
  return image;
}

// Close to the colour: antialiased edges of glyphs are darker and do not count.
bool near(Colour pixel, Colour colour) {
  constexpr int kTolerance = 12;
  return std::abs(pixel.red - colour.red) <= kTolerance &&
         std::abs(pixel.green - colour.green) <= kTolerance &&
         std::abs(pixel.blue - colour.blue) <= kTolerance;
}

// The pixels of one screen line, from column position left to right (pixels).
struct Band {
  const Image& image;
  int line;

  int top() const { return kPadding + line * kLineHeight; }
  int count(Colour colour, int left = 0, int right = -1) const {
    if (right < 0) right = image.width;
    int found = 0;
    for (int y = top(); y < std::min(top() + kLineHeight, image.height); ++y) {
      for (int x = std::max(left, 0); x < std::min(right, image.width); ++x) {
        if (near(image.at(x, y), colour)) ++found;
      }
    }
    return found;
  }
  // The first and the last pixel column that holds the colour, or -1.
  std::pair<int, int> extent(Colour colour) const {
    int first = -1;
    int last = -1;
    for (int y = top(); y < std::min(top() + kLineHeight, image.height); ++y) {
      for (int x = 0; x < image.width; ++x) {
        if (!near(image.at(x, y), colour)) continue;
        if (first < 0 || x < first) first = x;
        last = std::max(last, x);
      }
    }
    return {first, last};
  }
};

class BrowserPage : public ::testing::Test {
 protected:
  BrowserPage() {
    dir_.write("CALLERS.ANS", exampleColourBulletin());
    page_ = dir_.file("CALLERS.html");
    const CommandResult result =
        runCommand({viewerPath(), "--html", "-o", page_, dir_.file("CALLERS.ANS")});
    EXPECT_EQ(0, result.exitStatus) << result.errors;
  }

  ScopedTempDir dir_;
  std::string page_;
};

TEST_F(BrowserPage, PageTextHoldsTitleFrameAndEntries) {
  const std::string html = readFile(page_);
  // A page for the web: titled with the board name, without the head code.
  EXPECT_NE(std::string::npos, html.find("<title>Example Board</title>"));
  EXPECT_NE(std::string::npos, html.find(kExampleTitle));
  EXPECT_EQ(std::string::npos, html.find("{NS"));
  // The frame lines, 77 columns each.
  EXPECT_NE(std::string::npos, html.find("╔" + repeated("═", 75) + "╗"));
  EXPECT_NE(std::string::npos, html.find("╟" + repeated("─", 75) + "╢"));
  EXPECT_NE(std::string::npos, html.find("╚" + repeated("═", 75) + "╝"));
  EXPECT_NE(std::string::npos, html.find("ALICE BAKER             │ SPRINGFIELD, IL    │"));
  EXPECT_NE(std::string::npos, html.find("BOB CARTER              │ DAYTON, OH         │"));
  // Self-contained, and no escape byte reaches the page.
  EXPECT_EQ(std::string::npos, html.find("<script"));
  EXPECT_EQ(std::string::npos, html.find("<link"));
  EXPECT_EQ(std::string::npos, html.find('\x1b'));
}

TEST_F(BrowserPage, ScreenshotShowsTheEntryColours) {
  const std::string chromium = findOnPath({"chromium", "chromium-browser"});
  if (chromium.empty()) GTEST_SKIP() << "chromium is not installed: apt-get install chromium";

  const std::string profile = dir_.file("profile");
  ASSERT_EQ(0, runCommand({"mkdir", profile}).exitStatus);
  const std::string screenshot = dir_.file("page.png");
  std::vector<std::string> command = {chromium,
                                      "--headless",
                                      "--disable-gpu",
                                      "--disable-quic",
                                      "--no-first-run",
                                      "--disable-background-networking",
                                      "--disable-component-update",
                                      "--disable-sync",
                                      "--user-data-dir=" + profile};
  // Chromium will not start as root with its sandbox; a sysop's user keeps it.
  if (geteuid() == 0) command.push_back("--no-sandbox");
  command.insert(command.end(),
                 {"--force-device-scale-factor=1", "--hide-scrollbars", "--window-size=900,260",
                  "--screenshot=" + screenshot, "file://" + page_});
  const CommandResult shot = runCommand(command, std::chrono::seconds(90));
  ASSERT_EQ(0, shot.exitStatus) << shot.errors;

  const CommandResult decoded =
      runCommand({"python3", CALLROLL_PNG_TO_PPM, screenshot, dir_.file("page.ppm")});
  ASSERT_EQ(0, decoded.exitStatus) << decoded.errors;
  const Image image = readPpm(readFile(dir_.file("page.ppm")));
  ASSERT_EQ(900, image.width);
  ASSERT_EQ(260, image.height);

  const Band title{image, kTitleLine};
  const Band header{image, kHeaderLine};
  EXPECT_GT(title.count(kBrightWhite), 100) << "the title in bright white";
  EXPECT_GT(header.count(kLightGrey), 2000) << "the header on light grey";

  // Each entry line is framed in cyan: its edge characters give the columns.
  const Band alice{image, kAliceLine};
  const Band bob{image, kBobLine};
  const auto [left, right] = alice.extent(kCyan);
  ASSERT_GE(left, 0) << "no frame on the first entry's line";
  const double column = (right - left) / 76.0;  // the edges stand in columns 1 and 77
  // The names stand in columns 3 to 13.
  const int nameLeft = left + static_cast<int>(2 * column);
  const int nameRight = left + static_cast<int>(13 * column);
  EXPECT_GT(alice.count(kBrightMagenta, nameLeft, nameRight), 50) << "ALICE BAKER in magenta";
  EXPECT_EQ(0, alice.count(kBrightBlue)) << "no blue on ALICE BAKER's line";
  EXPECT_GT(bob.count(kBrightBlue, nameLeft, nameRight), 50) << "BOB CARTER in blue";
  EXPECT_EQ(0, bob.count(kBrightMagenta)) << "no magenta on BOB CARTER's line";
  EXPECT_EQ(bob.extent(kCyan), alice.extent(kCyan)) << "both entries in the same frame";
}

}  // namespace
}  // namespace callroll::testkit
