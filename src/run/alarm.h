#pragma once

#include "platform/platform.h"

namespace callroll {

// Half a tick of the PC timer (65536 / 1193182 / 2 seconds): one tone's length.
inline constexpr std::chrono::nanoseconds kToneLength{27462700};

// The cycles of two tones that an alarm setting gives: alarm + 5, a fraction
// counting as the next whole number; none for 0 or below. Capped so that no
// setting can hold a node for more than about a minute.
int alarmCycles(float alarm);

// Clears the local screen, then plays alarmCycles(alarm) cycles of 3000 Hz
// and 3600 Hz. Stops early when the process is told to end.
void soundAlarm(float alarm, Platform& platform);

}  // namespace callroll
