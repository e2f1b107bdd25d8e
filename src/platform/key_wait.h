#pragma once

// The one wait for a key: the showing's prompts and the failure report's
// "Hit any key" all go through it, so that every such wait sleeps between its
// looks (never a poll without a pause), gives up after ten minutes, and ends
// at once when the process is told to end or, where that means the person
// has gone, on a hang-up.

#include <chrono>
#include <functional>
#include <string>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/waiter.h"

namespace callroll {

// One look for a key: the key found, or none; gone when the person waited
// for can answer no more (a lost carrier, an ended keyboard).
struct KeyLook {
  std::string key;
  bool gone = false;
};

struct KeyWaitResult {
  enum class End { Key, Gone, TimedOut };
  End end = End::Gone;
  std::string key;  // the key, for End::Key
};

struct KeyWaitRules {
  // A hang-up ends the wait as Gone. Off where SIGHUP only means that the
  // console has gone and the caller on a serial line may still answer.
  bool hangUpEnds = true;
};

// The longest wait for a key: a caller who walks away must not hold the node.
inline constexpr std::chrono::minutes kLongestKeyWait{10};
// How often a wait looks again without input: at least this often, so that
// the carrier is checked.
inline constexpr std::chrono::milliseconds kKeyLookInterval{100};

// Looks (look()), then sleeps in waiter.waitForInput until input, the next
// interval, a hang-up or an ending signal, and looks again, until a key
// comes, look() finds the person gone, the wait is ended by a signal (Gone)
// or kLongestKeyWait passes on clock (TimedOut). look() may also throw; the
// exception passes through.
KeyWaitResult waitForKey(Waiter& waiter, Clock& clock, KeyWaitRules rules,
                         const std::function<KeyLook()>& look);

// One look at the local keyboard: its next key, or gone once it has ended.
KeyLook lookAtKeyboard(Console& console);

}  // namespace callroll
