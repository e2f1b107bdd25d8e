#pragma once

namespace callroll {

// Puts /dev/null on any of descriptors 0, 1 and 2 that a board left closed,
// so that no file the run opens later takes their numbers and is mistaken for
// the keyboard, the screen or the caller's line. Call before anything opens.
void openClosedStandardDescriptors();

// True when standard input or output is something a read or write may wait
// on: a terminal, a socket, a pipe, a device but the memory ones (/dev/null,
// /dev/zero and the like), or one that cannot be looked at. Regular files
// and the memory devices never keep a call waiting. Standard error is not
// looked at: a run writes to it only to tell the board of a failure, and
// installs the handlers first.
bool standardDescriptorCouldStall();

}  // namespace callroll
