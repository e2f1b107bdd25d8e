#include "config/alarm_length.h"

#include <algorithm>
#include <cmath>

namespace callroll {

int alarmCycles(float alarm) {
  constexpr float kMaxCycles = 1000;  // about 55 seconds of tones
  if (!(alarm > 0)) return 0;
  return static_cast<int>(std::min(kMaxCycles, std::ceil(alarm + 5.0f)));
}

}  // namespace callroll
