#include "viewer/viewer_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace callroll {
namespace {

ParsedOptions parse(std::vector<std::string_view> arguments) {
  return parseViewerOptions(arguments);
}

TEST(ViewerOptions, SoundCommandLines) {
  using enum ControlCodeLine;
  struct Row {
    std::vector<std::string_view> arguments;
    std::string bulletin;
    ControlCodeLine codes;
    bool html;
    std::string output;
  };
  const Row rows[] = {
      {{"CALLERS.ANS"}, "CALLERS.ANS", Show, false, ""},
      {{"--codes=skip", "CALLERS.ANS"}, "CALLERS.ANS", Skip, false, ""},
      {{"CALLERS.ANS", "--codes", "skip"}, "CALLERS.ANS", Skip, false, ""},
      {{"--codes=skip", "--codes=show", "A"}, "A", Show, false, ""},
      {{"--html", "-o", "page.html", "A"}, "A", Skip, true, "page.html"},
      {{"A", "--output=page.html", "--html"}, "A", Skip, true, "page.html"},
      {{"--codes=show", "--html", "A"}, "A", Show, true, ""},
      {{"--output", "-x", "A"}, "A", Show, false, "-x"},
      {{"--", "--html"}, "--html", Show, false, ""},
      {{"-"}, "-", Show, false, ""},
  };
  for (const Row& row : rows) {
    const ParsedOptions parsed = parse(row.arguments);
    const std::string name = row.bulletin + " " + row.output;
    EXPECT_EQ("", parsed.error) << name;
    EXPECT_EQ(row.bulletin, parsed.options.bulletinPath) << name;
    EXPECT_EQ(row.codes, parsed.options.controlCodeLine) << name;
    EXPECT_EQ(row.html, parsed.options.html) << name;
    EXPECT_EQ(row.output, parsed.options.outputPath) << name;
    EXPECT_FALSE(parsed.options.help) << name;
  }
}

TEST(ViewerOptions, HelpNeedsNothingElse) {
  for (const std::vector<std::string_view>& arguments :
       {std::vector<std::string_view>{"--help"}, {"-h"}, {"A", "--help", "--bogus"}}) {
    const ParsedOptions parsed = parse(arguments);
    EXPECT_TRUE(parsed.options.help);
    EXPECT_EQ("", parsed.error);
  }
}

TEST(ViewerOptions, JsonIsTheListAsData) {
  for (const std::vector<std::string_view>& arguments :
       {std::vector<std::string_view>{"--json", "A"}, {"A", "--json", "-o", "list.json"}}) {
    const ParsedOptions parsed = parse(arguments);
    EXPECT_EQ("", parsed.error);
    EXPECT_TRUE(parsed.options.json);
    EXPECT_FALSE(parsed.options.html);
    EXPECT_EQ("A", parsed.options.bulletinPath);
  }
}

TEST(ViewerOptions, VersionNeedsNothingElse) {
  for (const std::vector<std::string_view>& arguments :
       {std::vector<std::string_view>{"--version"}, {"A", "--version", "--bogus"}}) {
    const ParsedOptions parsed = parse(arguments);
    EXPECT_TRUE(parsed.options.version);
    EXPECT_EQ("", parsed.error);
  }
  EXPECT_TRUE(viewerVersionText().starts_with("callroll-view "));
  EXPECT_TRUE(viewerVersionText().ends_with("\n"));
}

TEST(ViewerOptions, WrongCommandLines) {
  struct Row {
    std::vector<std::string_view> arguments;
    const char* error;
  };
  const Row rows[] = {
      {{}, "no bulletin file given"},
      {{"--html"}, "no bulletin file given"},
      {{"A", "B"}, "only one bulletin file can be shown at a time"},
      {{""}, "the bulletin file name is empty"},
      {{"-x", "A"}, "unknown option '-x'"},
      {{"--html=yes", "A"}, "unknown option '--html=yes'"},
      {{"--codes=", "A"}, "--codes takes show or skip, not ''"},
      {{"--codes=SHOW", "A"}, "--codes takes show or skip, not 'SHOW'"},
      {{"A", "--codes"}, "--codes needs a value"},
      {{"A", "-o"}, "-o needs a value"},
      {{"A", "--output="}, "the output file name is empty"},
      {{"-o=page.html", "A"}, "unknown option '-o=page.html'"},
      {{"--html", "--json", "A"}, "--html and --json each make the whole output: choose one"},
      {{"--json=yes", "A"}, "unknown option '--json=yes'"},
      {{"--version=1"}, "unknown option '--version=1'"},
  };
  for (const Row& row : rows) EXPECT_EQ(row.error, parse(row.arguments).error) << row.error;
}

TEST(ViewerOptions, UsageNamesEveryOption) {
  const std::string usage = viewerUsage();
  for (const char* option : {"--codes=show", "--codes=skip", "--html", "--json",
                             "-o, --output=FILE", "-h, --help", "--version"}) {
    EXPECT_NE(std::string::npos, usage.find(option)) << option;
  }
}

}  // namespace
}  // namespace callroll
