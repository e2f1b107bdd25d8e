#include "support/required_tool.h"

#include <cstdlib>
#include <string_view>

namespace callroll::testkit {

bool toolsRequired() {
  const char* required = std::getenv("CALLROLL_REQUIRE_TOOLS");
  return required != nullptr && std::string_view(required) == "1";
}

}  // namespace callroll::testkit
