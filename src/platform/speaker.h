#pragma once

// The PC speaker. Abstract so that the alarm can be tested without sound
// and without waiting.

#include <chrono>

namespace callroll {

class Speaker {
 public:
  virtual ~Speaker() = default;

  // Sounds a tone of hertz for length and returns when it has ended; the
  // next tone (or silence, on destruction or silence()) follows at once.
  // Returns false when the alarm must stop: the process has been told to end,
  // or the terminal or the caller has hung up.
  virtual bool tone(int hertz, std::chrono::nanoseconds length) = 0;
  virtual void silence() = 0;
};

}  // namespace callroll
