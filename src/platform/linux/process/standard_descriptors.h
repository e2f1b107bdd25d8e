#pragma once

namespace callroll {

// Puts /dev/null on any of descriptors 0, 1 and 2 that a board left closed,
// so that no file the run opens later takes their numbers and is mistaken for
// the keyboard, the screen or the caller's line. Call before anything opens.
void openClosedStandardDescriptors();

}  // namespace callroll
