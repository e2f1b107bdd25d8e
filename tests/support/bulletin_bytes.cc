#include "support/bulletin_bytes.h"

#include "support/bytes.h"
#include "support/worked_example.h"

namespace callroll::testkit {
namespace {

std::string blanks(std::size_t count) { return std::string(count, ' '); }
std::string line(const std::string& bytes) { return bytes + "\r\n"; }

// Centred in the 73 columns between " /" and "\", the odd blank on the right.
std::string centred(const std::string& title) {
  const std::size_t room = 73 - title.size();
  return blanks(room / 2) + title + blanks(room - room / 2);
}

}  // namespace

std::string oldLayoutBody(std::string name, std::string place, const std::string& date,
                          const std::string& time, const std::string& column1,
                          const std::string& column2) {
  name.resize(24, ' ');
  place.resize(19, ' ');
  return name + byte(179) + " " + place + byte(179) + " " + date + byte(179) + time + byte(179) +
         column1 + byte(179) + " " + column2;
}

std::string entryPrefix(int intensity, int foreground) {
  return byte(186) + " " + sgr(intensity, foreground);
}

std::string sampleBoardBulletin(BulletinVariant variant, const std::vector<ListLine>& lines) {
  const bool colour = variant == BulletinVariant::Colour;
  const std::string title =
      "These are the last " + std::to_string(lines.size()) + " Callers to visit  Example Board";
  const std::string titleColour = colour ? sgr(1, 37, 40) : "";
  const std::string reset = colour ? sgr(0) : "";
  const std::string frame = colour ? sgr(0, 36) : "";
  const std::string entryEnd = " " + frame + byte(186);
  const std::string header = headerText("Baud", "Node");

  std::string file = colour ? line("\x1b[2J\x1b[s{NS\x1b[u" + blanks(11)) : line("{NS\f");
  file += line(titleColour + " /" + centred(title) + titleColour + "\\" + reset);
  file += line(frame + byte(201) + repeat(205, 75) + byte(187));
  file += line(byte(186) + " " + (colour ? sgr(30, 47) : "") + header + (colour ? sgr(0, 40) : "") +
               entryEnd);
  file += line(frame + byte(199) + repeat(196, 75) + frame + byte(182));
  for (const ListLine& entry : lines) {
    file += line((colour ? entry.prefix : byte(186) + " ") + entry.body + entryEnd);
  }
  file += line(byte(200) + repeat(205, 75) + byte(188) + reset);
  file += line(titleColour + " \\ CALLROLL 4.1 by the CALLROLL authors /" + reset);
  file += line("");
  return file;
}

}  // namespace callroll::testkit
