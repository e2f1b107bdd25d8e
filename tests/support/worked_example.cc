/*
 * Spells out one small bulletin of two callers, in a colour and a plain form, as exact bytes to
 * compare against. Both forms take their rows from the same helpers, so the visible table text
 * agrees and the colour form adds escape sequences around it. The helpers keep each row at a fixed
 * width that has to match the frame drawn around it.
 */
#include "support/worked_example.h"

#include <string_view>
#include <vector>

#include "support/bytes.h"

namespace callroll::testkit {
namespace {

constexpr std::string_view kCredit = " by the CALLROLL authors";

// Ends each element with kCrLf, the last included, so the closing empty element of both bulletins
// becomes a blank line.
std::string lines(const std::vector<std::string>& each) {
  std::string file;
  for (const std::string& line : each) file += line + std::string(kCrLf);
  return file;
}

std::string titleBetweenSlashes() {
  return " /" + std::string(10, ' ') + kExampleTitle + std::string(11, ' ');
}

}  // namespace

// Name and place are taken by value and padded, or cut, to 24 and 19 characters; the other fields
// must arrive at full width. With a 7-character date, 6-character time, 5-character column1 and
// 4-character column2, a row is 73 characters, and a blank on each side fills the 75 of the frame.
std::string entryBody(std::string name, std::string place, const std::string& date,
                      const std::string& time, const std::string& column1,
                      const std::string& column2) {
  name.resize(24, ' ');
  place.resize(19, ' ');
  return name + byte(179) + " " + place + byte(179) + date + byte(179) + " " + time + byte(179) +
         column1 + byte(179) + " " + column2;
}

// The gaps put each heading over its field: "Calling From" starts at offset 26, as the place does
// in entryBody. With two 4-letter column names the text is 73 characters, the width of a row.
std::string headerText(const std::string& column1, const std::string& column2) {
  return "CallerName" + std::string(16, ' ') + "Calling From" + std::string(9, ' ') + "Date" +
         std::string(5, ' ') + "Time" + std::string(3, ' ') + column1 + "  " + column2;
}

// The later call comes first in both bulletins: 9:05p stands above Bob's 8:47p.
std::string aliceBody() {
  return entryBody("ALICE BAKER", "SPRINGFIELD, IL", " Jan. 5", " 9:05p", " 2400", "  1 ");
}

std::string bobBody() {
  return entryBody("BOB CARTER", "DAYTON, OH", " Jan. 5", " 8:47p", " 9600", "  2 ");
}

std::string exampleColourBulletin() {
  const std::string title = sgr(1, 37, 40);
  const std::string frame = sgr(0, 36);
  // The frame colour set here stays on past the line end, which is why the next line can open with
  // its border character and no sequence of its own.
  const std::string entryEnd = " " + frame + byte(186);
  return lines({
      std::string(kEsc) + "[2J" + std::string(kEsc) + "[s" + "{NS" + std::string(kEsc) + "[u" +
          std::string(11, ' '),
      title + titleBetweenSlashes() + title + "\\" + sgr(0),
      frame + byte(201) + repeat(205, 75) + byte(187),
      byte(186) + " " + sgr(30, 47) + headerText("Baud", "Node") + sgr(0, 40) + " " + frame +
          byte(186),
      frame + byte(199) + repeat(196, 75) + frame + byte(182),
      byte(186) + " " + sgr(1, 35) + aliceBody() + entryEnd,
      byte(186) + " " + sgr(1, 34) + bobBody() + entryEnd,
      byte(200) + repeat(205, 75) + byte(188) + sgr(0),
      title + " \\ CALLROLL " + "4.1" + std::string(kCredit) + " /" + sgr(0),
      "",
  });
}

// Has the same ten lines as the colour form, so a change to a row or a frame line there has to be
// made here too.
std::string examplePlainBulletin() {
  const std::string entryEnd = " " + byte(186);
  return lines({
      "{NS" + byte(12),
      titleBetweenSlashes() + "\\",
      byte(201) + repeat(205, 75) + byte(187),
      byte(186) + " " + headerText("Baud", "Node") + " " + byte(186),
      byte(199) + repeat(196, 75) + byte(182),
      byte(186) + " " + aliceBody() + entryEnd,
      byte(186) + " " + bobBody() + entryEnd,
      byte(200) + repeat(205, 75) + byte(188),
      std::string(" \\ CALLROLL ") + "4.1" + std::string(kCredit) + " /",
      "",
  });
}

}  // namespace callroll::testkit
