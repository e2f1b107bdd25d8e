#include "run/alarm.h"

namespace callroll {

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
