#include "bulletin/bulletin_composer.h"

#include <algorithm>

#include "core/kept_list_lines.h"
#include "core/text.h"

namespace callroll {

namespace {

constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kLineOpening = "\xba ";  // {186} " ": header and entry lines
constexpr std::string_view kColumnGap = "\xb3 ";    // {179} " "
constexpr char kColumnBar = '\xb3';                 // {179}
constexpr std::size_t kFrameInside = 75;
constexpr std::size_t kControlLineBlanks = 11;
constexpr std::string_view kPlainEntryEnd = " \xba";

// The title is centred between " /" and "\" on a 76-column line; one of up
// to 69 characters always fills 73 columns there, a longer one is never cut.
// A shorter one takes a blank on each side until it is 70 or 71 long, then
// an indent of 2 on each side at 70 (one blank fewer before it when it was
// padded) and of 1 otherwise.
std::string centredTitle(std::string_view title) {
  const std::size_t padding = title.size() < 70 ? (71 - title.size()) / 2 : 0;
  const std::size_t indent = title.size() + 2 * padding == 70 ? 2 : 1;
  const std::size_t after = padding + indent;
  const std::size_t before = padding > 0 && indent == 2 ? after - 1 : after;
  std::string centred(before, ' ');
  centred += title;
  centred.append(after, ' ');
  return centred;
}

std::string headerText(const CallerEntry& entry) {
  // The literal is 63 characters, so with 4 + 2 + 4 the header has the 73 columns of an entry body
  // and the right frame lines up.
  return "CallerName                Calling From         Date     Time   " +
         fit(entry.column1Header, 4) + "  " + fit(entry.column2Header, 4);
}

template <typename... Parts>
void appendLine(ByteSink& out, const Parts&... parts) {
  out.appendParts(parts..., kCrLf);
}

void appendControlCodeLine(ByteSink& out, BulletinVariant variant, const BulletinStyle& style,
                           std::string_view headCode) {
  // The cursor goes back before the 11 blanks, so on an ANSI screen they overwrite the first
  // columns where a head code printed as text would stand.
  if (variant == BulletinVariant::Colour) {
    appendLine(out, style.clearScreen, style.cursorSave, headCode, style.cursorRestore,
               std::string(kControlLineBlanks, ' '));
  } else {
    appendLine(out, headCode, style.clearScreen);
  }
}

}  // namespace

BulletinStyle bulletinStyle(BulletinVariant variant, const RunConfig& config,
                            EntryColour newEntryColour) {
  BulletinStyle style;
  style.clearScreen = clearSequence(variant);
  if (variant == BulletinVariant::Plain) {
    style.entryEnd = kPlainEntryEnd;
    return style;
  }
  style.titleColour = config.titleColourSequence;
  style.headerHighlightOn = "\x1b[30;47m";
  style.headerHighlightOff = "\x1b[0;40m";
  style.newEntryColour = entryColourSequence(newEntryColour);
  style.reset = "\x1b[0m";
  style.frameColour = "\x1b[0;36m";
  style.entryEnd = kColourEntryEnd;
  style.keepsEntryPrefix = true;
  style.cursorSave = "\x1b[s";
  style.cursorRestore = "\x1b[u";
  return style;
}

// Each field is fitted again so that a stray width can never shift the
// columns that the next run reads back.
std::string newEntryBody(const CallerEntry& entry) {
  std::string body;
  body.reserve(kEntryBodyWidth);
  body += fit(entry.name, 24);
  body += kColumnGap;
  body += fit(entry.place, 19);
  body += kColumnBar;
  body += fit(entry.dateText, 7);
  body += kColumnGap;
  body += fit(entry.timeText, 6);
  body += kColumnBar;
  body += fit(entry.column1Text, 5);
  body += kColumnGap;
  body += fit(entry.column2Text, 4);
  return body;
}

EntryColour nextEntryColour(EntryColour newest) {
  EntryColour next = newest;
  // 30 is the value before the first colour, so that the one increment below gives 31. Whatever
  // comes in, the result lies in 31 to 37 and has two digits.
  if (next.foreground < 30) next.foreground = 30;
  if (next.foreground >= 37) {
    // Between normal and bright only: a kept prefix may hold any digit here,
    // and 1 - i would make a sequence too long for the 9-byte prefix.
    next.intensity = next.intensity == 0 ? 1 : 0;
    next.foreground = 30;
  }
  ++next.foreground;
  return next;
}

std::string entryColourSequence(EntryColour colour) {
  return "\x1b[" + std::to_string(colour.intensity) + ";" + std::to_string(colour.foreground) + "m";
}

std::string clearSequence(BulletinVariant variant) {
  return variant == BulletinVariant::Colour ? "\x1b[2J" : "\f";
}

std::string listCountText(std::size_t entriesInNewList) {
  std::string text = numberText(static_cast<long>(entriesInNewList));
  if (text.size() < 4) text.resize(4, ' ');
  return text;
}

void composeBulletin(BulletinVariant variant, const RunConfig& config,
                     const BulletinHistory& history, const CallerEntry& entry,
                     std::string_view listCountText, ByteSink& out) {
  const BulletinStyle style = bulletinStyle(variant, config, nextEntryColour(history.newestColour));
  const std::string border(kFrameInside, '\xcd');
  const int blankLines = std::max(1, config.blankLines);

  appendControlCodeLine(out, variant, style, config.headCode());
  for (int line = 1; line < blankLines; ++line) out.append(kCrLf);

  const std::string title = "These are the last" + std::string(trimTrailingBlanks(listCountText)) +
                            " Callers to visit  " + config.boardName;
  appendLine(out, style.titleColour, " /", centredTitle(title), style.titleColour, "\\",
             style.reset);

  appendLine(out, style.frameColour, "\xc9", border, "\xbb");
  appendLine(out, kLineOpening, style.headerHighlightOn, headerText(entry),
             style.headerHighlightOff, style.entryEnd);
  appendLine(out, style.frameColour, "\xc7", std::string(kFrameInside, '\xc4'), style.frameColour,
             "\xb6");

  appendLine(out, kLineOpening, style.newEntryColour, newEntryBody(entry), style.entryEnd);
  // Thousands of lines: those that lie as written go out as they lie in
  // the colour variant, and as their bodies at their known size in the
  // plain one; the rest line by line.
  const std::string entryLineEnd = style.entryEnd + std::string(kCrLf);
  for (const KeptEntries::Run& run : history.entries.runs()) {
    if (!run.writtenLines) {
      const KeptEntry kept = run.entry(0);
      if (style.keepsEntryPrefix) {
        out.appendParts(kept.prefixAndBody(), entryLineEnd);
      } else {
        out.appendParts(kLineOpening, kept.body(), entryLineEnd);
      }
    } else if (style.keepsEntryPrefix) {
      out.append(run.lines());
    } else {
      const std::string_view lines = run.lines();
      for (const char* line = lines.data(); line != lines.data() + lines.size();
           line += kWrittenEntryLineSize) {
        out.appendParts(kLineOpening,
                        std::string_view(line + kColourEntryPrefixSize, kEntryBodySize),
                        kPlainEntryEnd, kCrLf);
      }
    }
  }

  appendLine(out, "\xc8", border, "\xbc", style.reset);
  appendLine(out, style.titleColour, " \\ CALLROLL 4.1", kCreditText, " /", style.reset);
  out.append(kCrLf);
}

std::string composeBulletin(BulletinVariant variant, const RunConfig& config,
                            const BulletinHistory& history, const CallerEntry& entry,
                            std::string_view listCountText) {
  StringSink out;
  composeBulletin(variant, config, history, entry, listCountText, out);
  return out.take();
}

}  // namespace callroll
