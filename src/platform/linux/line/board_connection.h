#pragma once

// The caller's line as a connection the door makes: boards that run a door
// "on a socket" of their own open a port for the call and relay what comes
// on it to the caller, so the door connects there instead of being handed a
// descriptor.

#include <chrono>
#include <string>

#include "platform/linux/line/caller_line.h"

namespace callroll {

// The board's connection, or why there is none.
struct BoardConnection {
  CallerLine line;  // a Socket on the door's own descriptor; Unopened on failure
  // kOk, or the failure number for the error log (core/run_failure.h): 64
  // for a host that is not a numeric address, 57 for a connection refused,
  // timed out or failed any other way.
  int failure = 0;
};

// How long the door waits for the board to take the connection.
inline constexpr std::chrono::milliseconds kBoardConnectLimit = std::chrono::seconds(10);

// Connects to port on host, a numeric IPv4 or IPv6 address (a static door
// looks up no names), within limit. The descriptor is
// close-on-exec and is the door's to close.
BoardConnection connectToBoard(const std::string& host, int port,
                               std::chrono::milliseconds limit = kBoardConnectLimit);

}  // namespace callroll
