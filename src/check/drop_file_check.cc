/*
 * Reads one drop file, parses it with the run's own parser and tells the CheckReport what a run
 * would make of it. checkDropFile settles the read first, and a failure there returns before
 * anything is parsed. The number conversions then run inside a try block, since a number too large
 * to be held ends the check without a caller. Only a file that gets through both goes on to the
 * warnings and has its caller handed back in DropFileFound.
 */
#include "check/drop_file_check.h"

#include "bulletin/caller_entry_format.h"
#include "bulletin/drop_file.h"
#include "core/cp437_utf8.h"
#include "core/lenient_number.h"
#include "core/run_failure.h"
#include "core/text.h"
#include "core/text_lines.h"

namespace callroll {
namespace {

// The drop file's lines as the parser numbers them, from 1.
constexpr std::size_t kSpeedLine = 2;
constexpr std::size_t kLockedSpeedLine = 5;
constexpr std::size_t kNameLine = 10;
constexpr std::size_t kPlaceLine = 11;

std::string lineOf(std::string_view bytes, std::size_t number) {
  TextLines lines(withoutByteOrderMark(bytes));
  for (std::size_t at = 1; !lines.atEnd(); ++at) {
    const std::string_view line = lines.next();
    if (at == number) return std::string(line);
  }
  return "";
}

// Spaces, CR and LF alone make a file blank, and so does no byte at all; a tab counts as content.
bool blank(std::string_view bytes) {
  return withoutByteOrderMark(bytes).find_first_not_of(" \r\n") == std::string_view::npos;
}

// A level that reads as 0 is on no level list.
void warnLevel(const RunConfig& config, const CallerInfo& caller, CheckReport& report) {
  // Empty text and text of blanks alone get the warning as well, because nothing in them reads as
  // a number.
  const std::string_view text = trimTrailingBlanks(trimLeadingBlanks(caller.levelText));
  if (!text.empty() && readNumberPrefix(text).used > 0) return;
  // A list whose first entry is 0 counts as naming no level, and the consequence is added only if
  // one of the two lists names some.
  const bool listsLevels = config.excludedLevels[0] != 0 || config.hiddenLevels[0] != 0;
  report.warn("the level " + quoted(caller.levelText) +
              " is not a number: it reads as 0, which is on no level list" +
              (listsLevels ? ", so the caller is neither left out nor hidden" : ""));
}

void warnGraphics(const RunConfig& config, const CallerInfo& caller, CheckReport& report) {
  if (!config.showToCaller) return;
  // The comparison is exact: lower-case "gr" gets the warning too.
  if (caller.graphicsText == "GR" || caller.graphicsText == "NG" || caller.graphicsText == "7E") {
    return;
  }
  report.warn("the graphics mode " + quoted(caller.graphicsText) +
              " is none of GR, NG or 7E (line 20): the caller is shown nothing");
}

// The port is opened at this speed, which must fit a 32-bit number.
void warnSpeed(const RunConfig& config, const CallerInfo& caller, CheckReport& report) {
  if (portNumberOf(caller.portText) == 0) return;
  const std::string& text = config.useLockedSpeed ? caller.lockedSpeedText : caller.speedText;
  try {
    // The result is dropped, as only the exception counts: 3000000000 is above 2147483647, the
    // largest signed 32-bit number, and so ends in the warning.
    roundToInt32(readNumber(text));
  } catch (const RunFailure&) {
    report.warn("line " + std::to_string(config.useLockedSpeed ? kLockedSpeedLine : kSpeedLine) +
                ", the " + (config.useLockedSpeed ? "locked" : "connect") + " speed " +
                quoted(text) +
                ", is too large for a port: a run that shows the list logs the failure "
                "(error 6) when it opens the port and shows the caller nothing");
  }
}

void warnLostCharacters(std::string_view bytes, CheckReport& report) {
  std::size_t lost = 0;
  for (const std::size_t number : {kNameLine, kPlaceLine}) {
    const std::string line = lineOf(bytes, number);
    // Both lines add to one total: two characters lost from the name and one from the place give a
    // single warning of 3 characters.
    lost += questionMarksAdded(line, cp437FromUtf8(line));
  }
  if (lost > 0) {
    report.warn(std::to_string(lost) + " character" + (lost == 1 ? "" : "s") +
                " of the caller's name and place cannot be written in code page 437 and become" +
                (lost == 1 ? "s" : "") + " '?'");
  }
}

// Which name the list shows: the real name is public on a web page or in
// JSON made from the bulletin, so a handle the board knows is pointed out.
void reportHandle(const CallerInfo& caller, bool useHandle, CheckReport& report) {
  // Without --handle, the note appears only when the handle is there and differs from the name,
  // since an equal one would list the same text.
  if (!useHandle) {
    if (!caller.handle.empty() && caller.handle != caller.name) {
      report.note("listed by the real name (line 10); --handle lists the handle " +
                  quoted(trimTrailingBlanks(caller.handle)) +
                  " (line 36) instead, which suits a list put on the web");
    }
    return;
  }
  if (caller.handle.empty()) {
    report.detail("no handle on line 36: the list shows the caller's real name (line 10)");
  } else {
    report.detail("listed by the handle " + quoted(trimTrailingBlanks(caller.handle)) +
                  " (line 36), not the real name");
  }
}

}  // namespace

std::string pathAndTarget(const std::string& path, BoardDirectory& directory) {
  const std::string target = directory.linkTarget(path);
  return target.empty() ? quoted(path) : quoted(path) + " -> " + quoted(target);
}

void hintOtherCase(const std::string& path, BoardDirectory& directory, CheckReport& report) {
  const std::string other = directory.otherCaseName(path);
  if (other.empty()) return;
  report.note("there is " + quoted(other) +
              ": Linux tells letter case apart in names, so a run does not take it for " +
              quoted(path));
}

DropFileFound checkDropFile(const RunConfig& config, const std::optional<std::string>& savedPath,
                            bool door32Named, bool useHandle, FileReader& files,
                            BoardDirectory& directory, CheckReport& report) {
  const std::string& path = savedPath ? *savedPath : config.dropFilePath;
  report.item("Drop file " + pathAndTarget(path, directory) +
              (savedPath ? ", in place of " + quoted(config.dropFilePath) : ""));
  DropFileFound found;
  std::string bytes;
  if (const int failure = files.readFile(path, kDropFileReadLimit, &bytes); failure != kOk) {
    // A missing file is ordinary only at the configured path. A saved file was named for this
    // check, so its absence goes on to the failure below.
    if (failure == kFileNotFound && !savedPath) {
      if (door32Named) {
        report.note(
            "not there now: a run without one takes the caller from DOOR32.SYS (below), as "
            "boards that write only DOOR32.SYS want");
        // Neither a caller nor absentBetweenCalls is set here, so the result looks the same as
        // after a failed read; only the report tells them apart.
        return found;
      }
      report.note(
          "not there now: the board writes it for each call (and may remove it afterwards), and a "
          "run without one shows the drop-file screen; the rest of the board is judged without "
          "a caller (--drop=PATH judges a saved drop file in its place)");
      // The board writing the name in another letter case is a run that
      // never finds it.
      if (const std::string other = directory.otherCaseName(path); !other.empty()) {
        report.warn("there is " + quoted(other) +
                    ": Linux tells letter case apart in names, so a run does not find " +
                    quoted(path) + " and shows the drop-file screen; write " + quoted(other) +
                    " on line 2, as the board names it");
      }
      found.absentBetweenCalls = true;
      return found;
    }
    report.fail("the drop file cannot be read: " + failureInWords(failure) +
                "; a run shows the drop-file screen");
    // Only a saved file can be missing at this point, as the configured path has returned above.
    if (failure == kFileNotFound) {
      hintOtherCase(path, directory, report);
      report.note(
          "a board that empties its drop-file directory when the caller logs off leaves nothing "
          "to check between calls: save a copy during a call and give that with --drop=PATH");
    }
    return found;
  }
  if (bytes.starts_with(kByteOrderMark)) {
    report.note("the drop file starts with a UTF-8 byte-order mark; a run skips it");
  }
  const CallerInfo caller = parseDropFile(bytes);
  report.detail("caller " + quoted(trimTrailingBlanks(caller.name)) + " from " +
                quoted(trimTrailingBlanks(caller.place)) + ", level " + quoted(caller.levelText) +
                ", port " + quoted(caller.portText) + ", graphics " + quoted(caller.graphicsText));
  reportHandle(caller, useHandle, report);
  if (blank(bytes)) {
    report.warn("the drop file is empty: a run puts a blank entry on the list");
  }
  try {
    const float level = readNumber(caller.levelText);
    // The excluded list is asked first, so a level on both lists is reported as left out and not
    // as hidden.
    if (levelListed(config.excludedLevels, level)) {
      report.detail("this level is on the excluded list: a run leaves the caller out");
    } else if (levelListed(config.hiddenLevels, level)) {
      report.detail("this level is on the hidden list: listed, shown nothing");
    }
    // The entry itself is dropped, and an empty time will do: the call is made for the RunFailure
    // it throws on a number it cannot hold.
    formatCallerEntry(config, caller, LocalTime{});
  } catch (const RunFailure&) {
    report.fail(
        "the drop file holds a number too large to be held; a run shows the drop-file screen");
    return found;
  }
  // On a blank file these two would only repeat that nothing is there, which the warning above has
  // said.
  if (!blank(bytes)) {
    warnLevel(config, caller, report);
    warnGraphics(config, caller, report);
  }
  warnSpeed(config, caller, report);
  warnLostCharacters(bytes, report);
  found.caller = caller;
  return found;
}

}  // namespace callroll
