#pragma once

#include <functional>

namespace callroll::testkit {

// Runs body in a forked child and answers the number it returned, or 128 plus
// the signal that ended it. For state that is process-wide and, once set,
// stays set (signal flags, umask, descriptor limits).
int inChild(const std::function<int()>& body);

}  // namespace callroll::testkit
