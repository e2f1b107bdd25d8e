#pragma once

// The settings of "callroll.cfg", with the table look-ups already resolved.

#include <array>
#include <string>

namespace callroll {

// Ten places of security levels; a place holding 0 holds no level.
using LevelList = std::array<float, 10>;

struct RunConfig {
  std::string boardName;            // line 1; the placeholder when empty or "0"
  std::string dropFilePath;         // line 2
  std::string plainBulletinPath;    // line 3
  std::string colourBulletinPath;   // line 4
  LevelList excludedLevels{};       // line 5
  int callerCount = 1;              // line 6: 1 to 9999
  float column1Choice = 0;          // line 7
  float column2Choice = 0;          // line 8
  float alarm = 0;                  // line 9
  bool useHeadCodeY = false;        // line 10
  int blankLines = 1;               // line 11: at least 1
  std::string titleColourSequence;  // line 12, resolved; may be empty
  bool showToCaller = false;        // line 13
  bool useLockedSpeed = false;      // line 14
  std::string headCodeY;            // line 15, resolved; may be empty
  std::string headCodeN;            // line 15, resolved; may be empty
  LevelList hiddenLevels{};         // line 16
  bool useFossil = false;           // line 17

  const std::string& headCode() const { return useHeadCodeY ? headCodeY : headCodeN; }
};

}  // namespace callroll
