#pragma once

// The failure number that an operation of the run raises, for tests of the
// parts that throw RunFailure.

#include <functional>

#include "core/run_failure.h"

namespace callroll::testkit {

// The number of the RunFailure operation throws, or kOk when it throws none.
inline int failureOf(const std::function<void()>& operation) {
  try {
    operation();
  } catch (const RunFailure& failure) {
    return failure.number();
  }
  return kOk;
}

}  // namespace callroll::testkit
