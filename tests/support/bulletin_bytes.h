#pragma once

// Whole bulletins built from the format as bulletin_composer.h describes it,
// for the sample board of board_files.h ("Example Board", head code "{NS",
// one line end before the title, title colour ESC[1;37;40m, the speed and
// node columns) with any list, to compare a run's files with byte for byte.
// The bodies come from worked_example.h's entryBody.

#include <string>
#include <vector>

#include "bulletin/bulletin_history.h"

namespace callroll::testkit {

// One line of the list: the 9-byte colour prefix {186} " " ESC[i;ffm of the
// colour variant, and the 73-byte body.
struct ListLine {
  std::string prefix;
  std::string body;
};

// An entry body as worked_example.h's entryBody makes it, in the older
// layout: a blank more before the date, none after the date's bar.
std::string oldLayoutBody(std::string name, std::string place, const std::string& date,
                          const std::string& time, const std::string& column1,
                          const std::string& column2);

// {186} " " ESC[intensity;foregroundm.
std::string entryPrefix(int intensity, int foreground);

// The bulletin file of the variant listing lines, newest first.
std::string sampleBoardBulletin(BulletinVariant variant, const std::vector<ListLine>& lines);

}  // namespace callroll::testkit
