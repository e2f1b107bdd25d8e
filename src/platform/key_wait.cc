#include "platform/key_wait.h"

namespace callroll {

KeyWaitResult waitForKey(Waiter& waiter, Clock& clock, KeyWaitRules rules,
                         const std::function<KeyLook()>& look) {
  const std::chrono::milliseconds start = clock.monotonic();
  for (;;) {
    KeyLook found = look();
    if (!found.key.empty()) return {KeyWaitResult::End::Key, std::move(found.key)};
    if (found.gone) return {KeyWaitResult::End::Gone, {}};
    if (clock.monotonic() - start >= kLongestKeyWait) return {KeyWaitResult::End::TimedOut, {}};
    const Wake wake = waiter.waitForInput(kKeyLookInterval);
    if (wake == Wake::Ending || (wake == Wake::HangUp && rules.hangUpEnds)) {
      return {KeyWaitResult::End::Gone, {}};
    }
  }
}

KeyLook lookAtKeyboard(Console& console) {
  std::string key = console.pollKey();
  const bool gone = key.empty() && console.keyboardEnded();
  return {std::move(key), gone};
}

}  // namespace callroll
