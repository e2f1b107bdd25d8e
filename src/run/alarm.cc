#include "run/alarm.h"

#include <algorithm>
#include <cmath>

namespace callroll {

int alarmCycles(float alarm) {
  constexpr float kMaxCycles = 1000;  // about 55 seconds of tones
  if (!(alarm > 0)) return 0;
  return static_cast<int>(std::min(kMaxCycles, std::ceil(alarm + 5.0f)));
}

void soundAlarm(float alarm, Platform& platform) {
  platform.console.clearScreen();
  const int cycles = alarmCycles(alarm);
  if (cycles == 0) return;
  for (int cycle = 0; cycle < cycles; ++cycle) {
    if (!platform.speaker.tone(3000, kToneLength) || !platform.speaker.tone(3600, kToneLength)) {
      break;
    }
  }
  platform.speaker.silence();
}

}  // namespace callroll
