#pragma once

// How long the alarm line of the configuration sounds: the run plays it, a
// sysop's check says how long it holds the node.

#include <chrono>

namespace callroll {

// Half a tick of the PC timer (65536 / 1193182 / 2 seconds): one tone's length.
inline constexpr std::chrono::nanoseconds kToneLength{27462700};

// The cycles of two tones that an alarm setting gives: alarm + 5, a fraction
// counting as the next whole number; none for 0 or below. Capped so that no
// setting can hold a node for more than about a minute.
int alarmCycles(float alarm);

// How long those cycles sound.
inline std::chrono::nanoseconds alarmLength(float alarm) {
  return 2 * alarmCycles(alarm) * kToneLength;
}

}  // namespace callroll
