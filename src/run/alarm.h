#pragma once

#include "config/alarm_length.h"
#include "platform/platform.h"

namespace callroll {

// Clears the local screen, then plays alarmCycles(alarm) cycles of 3000 Hz
// and 3600 Hz. Stops early when the process is told to end.
void soundAlarm(float alarm, Platform& platform);

}  // namespace callroll
