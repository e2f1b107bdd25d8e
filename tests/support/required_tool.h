#pragma once

// How a test that needs an installed tool (chromium, socat, telnet) ends
// when the tool is missing: skipped with the reason, so that a developer's
// machine without it still runs the rest; but failed in a run that must
// not pass without it (CI, which installs every tool: .ci/run sets
// CALLROLL_REQUIRE_TOOLS=1), so that a tool removed from under the suite
// cannot turn its tests into silent skips.

#include <gtest/gtest.h>

namespace callroll::testkit {

// True where CALLROLL_REQUIRE_TOOLS is 1.
bool toolsRequired();

}  // namespace callroll::testkit

// Ends the test unless found: a skip with why, or a failure where tools are
// required.
#define CALLROLL_REQUIRE_TOOL(found, why)                     \
  do {                                                        \
    if (!(found)) {                                           \
      if (::callroll::testkit::toolsRequired()) {             \
        GTEST_FAIL() << why << " (CALLROLL_REQUIRE_TOOLS=1)"; \
      }                                                       \
      GTEST_SKIP() << why;                                    \
    }                                                         \
  } while (false)
