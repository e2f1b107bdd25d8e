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
#include <optional>
#include <string>
#include <vector>

#include "command_run.h"
#include "support/bulletin_bytes.h"
#include "support/required_tool.h"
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

std::string chromiumPath() { return findOnPath({"chromium", "chromium-browser"}); }

// The page in a headless Chromium window of width x height pixels, or none
// when that failed.
std::optional<Image> screenshot(const std::string& chromium, const ScopedTempDir& dir,
                                const std::string& page, int width, int height) {
  const std::string name = "page" + std::to_string(width);
  const std::string profile = dir.file(name + "-profile");
  EXPECT_EQ(0, runCommand({"mkdir", profile}).exitStatus);
  const std::string png = dir.file(name + ".png");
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
                 {"--force-device-scale-factor=1", "--hide-scrollbars",
                  "--window-size=" + std::to_string(width) + "," + std::to_string(height),
                  "--screenshot=" + png, "file://" + page});
  const CommandResult shot = runCommand(command, std::chrono::seconds(90));
  EXPECT_EQ(0, shot.exitStatus) << shot.errors;
  const CommandResult decoded =
      runCommand({"python3", CALLROLL_PNG_TO_PPM, png, dir.file(name + ".ppm")});
  EXPECT_EQ(0, decoded.exitStatus) << decoded.errors;
  Image image = readPpm(readFile(dir.file(name + ".ppm")));
  EXPECT_EQ(width, image.width);
  EXPECT_EQ(height, image.height);
  if (image.width != width || image.height != height) return std::nullopt;
  return image;
}

// The page the viewer makes of a colour bulletin, both written in dir.
std::string pageOf(ScopedTempDir& dir, const std::string& colourBulletin) {
  dir.write("CALLERS.ANS", colourBulletin);
  const std::string page = dir.file("CALLERS.html");
  const CommandResult result =
      runCommand({viewerPath(), "--html", "-o", page, dir.file("CALLERS.ANS")});
  EXPECT_EQ(0, result.exitStatus) << result.errors;
  return page;
}

class BrowserPage : public ::testing::Test {
 protected:
  BrowserPage() { page_ = pageOf(dir_, exampleColourBulletin()); }

  ScopedTempDir dir_;
  std::string page_;
};

TEST_F(BrowserPage, PageTextHoldsTitleFrameAndEntries) {
  const std::string html = readFile(page_);
  // A page for the web: titled with the board name, without the head code.
  EXPECT_NE(std::string::npos, html.find("<title>Last callers \xe2\x80\x93 Example Board</title>"));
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
  const std::string chromium = chromiumPath();
  CALLROLL_REQUIRE_TOOL(!chromium.empty(), "chromium is not installed: apt-get install chromium");
  const std::optional<Image> shot = screenshot(chromium, dir_, page_, 900, 260);
  if (!shot) return;
  const Image& image = *shot;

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

// The colour as a glyph drawn smaller than a pixel's grid shows it: each
// pixel some part of the way from black to the colour, no other hue.
bool shadeOf(Colour pixel, Colour colour) {
  const double dot = pixel.red * colour.red + pixel.green * colour.green + pixel.blue * colour.blue;
  const double square =
      colour.red * colour.red + colour.green * colour.green + colour.blue * colour.blue;
  const double part = dot / square;
  if (part < 0.45 || part > 1.1) return false;
  constexpr double kTolerance = 20;
  return std::abs(pixel.red - part * colour.red) <= kTolerance &&
         std::abs(pixel.green - part * colour.green) <= kTolerance &&
         std::abs(pixel.blue - part * colour.blue) <= kTolerance;
}

// A list of 24 callers, shown at a desktop's width and at a phone's. Whatever
// the width, the whole frame lies in the window (nothing is cut off at its
// right, so there is nothing to scroll to) and every entry shows, in its own
// colour, from its name to its last column.
class BrowserList : public ::testing::TestWithParam<int> {
 protected:
  static constexpr int kEntries = 24;

  // Entry n from the bottom: kept entries keep any colour, and these are
  // the twelve whose shades cannot be taken for each other (grey and white
  // can), neighbours always different.
  static int intensityOf(int n) { return (n / 6) % 2; }
  static int foregroundOf(int n) { return 31 + n % 6; }
  static Colour paletteColour(int n) {
    const std::string_view hex = kHtmlPalette[foregroundOf(n) - 30 + 8 * intensityOf(n)];
    const auto channel = [&](std::size_t at) {
      int value = 0;
      std::from_chars(hex.data() + at, hex.data() + at + 2, value, 16);
      return value;
    };
    return {channel(1), channel(3), channel(5)};
  }

  BrowserList() {
    std::vector<ListLine> lines;
    for (int n = kEntries; n >= 1; --n) {
      lines.push_back({entryPrefix(intensityOf(n), foregroundOf(n)),
                       entryBody("CALLER " + std::to_string(n), "DAYTON, OH", " Jan. 5", " 9:05p",
                                 " 9600", "  " + std::to_string(n % 10) + " ")});
    }
    page_ = pageOf(dir_, sampleBoardBulletin(BulletinVariant::Colour, lines));
  }

  ScopedTempDir dir_;
  std::string page_;
};

// Rows top to bottom that hold a colour, in runs of neighbouring rows.
struct RowRun {
  int first;
  int last;
};

TEST_P(BrowserList, EveryEntryShowsWholeAtThisWidth) {
  const std::string chromium = chromiumPath();
  CALLROLL_REQUIRE_TOOL(!chromium.empty(), "chromium is not installed: apt-get install chromium");
  const int width = GetParam();
  const std::optional<Image> shot = screenshot(chromium, dir_, page_, width, 700);
  ASSERT_TRUE(shot.has_value());
  const Image& image = *shot;

  // The frame: its left and right edge, and the rows its borders and its
  // separator draw across it (over most of its width, in cyan).
  int left = image.width;
  int right = -1;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      if (!shadeOf(image.at(x, y), kCyan)) continue;
      left = std::min(left, x);
      right = std::max(right, x);
    }
  }
  ASSERT_GE(right, 0) << "no frame on the page";
  EXPECT_GT(left, 0) << "the frame touches the window's left edge";
  EXPECT_LT(right, image.width - 2) << "the frame runs past the window's right edge";
  // The two lines of a double border are one crossing.
  const double column = (right - left) / 76.0;  // the edges stand in columns 1 and 77
  std::vector<RowRun> crossings;
  for (int y = 0; y < image.height; ++y) {
    int cyan = 0;
    for (int x = left; x <= right; ++x) cyan += shadeOf(image.at(x, y), kCyan) ? 1 : 0;
    if (cyan < (right - left) * 6 / 10) continue;
    if (!crossings.empty() && y - crossings.back().last < column) {
      crossings.back().last = y;
    } else {
      crossings.push_back({y, y});
    }
  }
  ASSERT_EQ(3u, crossings.size()) << "top border, separator and bottom border";

  // Between the separator and the bottom border, each row of pixels is
  // given the entry colour it holds most of in the names' columns (3 to
  // 13); neighbouring rows of one colour are one entry.
  const auto columnX = [&](double at) { return left + static_cast<int>((at - 1) * column); };
  std::vector<int> shown;         // the entries' numbers, top to bottom
  std::vector<RowRun> entryRows;  // where each stands
  for (int y = crossings[1].last + 1; y < crossings[2].first; ++y) {
    int best = 0;
    int bestCount = 0;
    for (int n = 1; n <= kEntries; ++n) {
      int count = 0;
      for (int x = columnX(3); x < columnX(14); ++x) {
        count += shadeOf(image.at(x, y), paletteColour(n)) ? 1 : 0;
      }
      if (count > bestCount) {
        best = n;
        bestCount = count;
      }
    }
    if (best == 0) continue;
    // Entries of one colour stand 12 apart: the same colour here is the same entry.
    if (!shown.empty() && paletteColour(shown.back()).red == paletteColour(best).red &&
        paletteColour(shown.back()).green == paletteColour(best).green &&
        paletteColour(shown.back()).blue == paletteColour(best).blue) {
      entryRows.back().last = y;
      continue;
    }
    shown.push_back(best);
    entryRows.push_back({y, y});
  }
  ASSERT_EQ(static_cast<std::size_t>(kEntries), shown.size()) << "one band for each entry";
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const int n = kEntries - static_cast<int>(i);
    EXPECT_EQ(foregroundOf(n), foregroundOf(shown[i])) << "entry " << i;
    EXPECT_EQ(intensityOf(n), intensityOf(shown[i])) << "entry " << i;
    // Its node, the last column (72 to 75 on the screen), shows in the entry's colour too.
    int node = 0;
    for (int y = entryRows[i].first; y <= entryRows[i].last; ++y) {
      for (int x = columnX(72); x < columnX(76); ++x) {
        node += shadeOf(image.at(x, y), paletteColour(n)) ? 1 : 0;
      }
    }
    EXPECT_GT(node, 0) << "entry " << i << ": its node column does not show";
  }
}

// A desktop window wider than the page's full size, and a phone's.
INSTANTIATE_TEST_SUITE_P(Widths, BrowserList, ::testing::Values(900, 390),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return (info.param >= kHtmlFullWidth ? "Desktop" : "Phone") +
                                  std::to_string(info.param);
                         });

}  // namespace
}  // namespace callroll::testkit
