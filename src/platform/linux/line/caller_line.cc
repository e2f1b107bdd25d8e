// The descriptor checks: getsockopt(SO_TYPE) and getpeername for a socket,
// isatty for a device. Nothing is changed on the descriptor.

#include "platform/linux/line/caller_line.h"

#include <sys/socket.h>
#include <unistd.h>

namespace callroll {
namespace {

bool connectedStreamSocket(int fd) {
  int type = 0;
  socklen_t length = sizeof type;
  sockaddr_storage peer{};
  socklen_t peerLength = sizeof peer;
  return getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &length) == 0 && type == SOCK_STREAM &&
         getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLength) == 0;
}

}  // namespace

CallerLine checkedCallerLine(const CallerLine& line) {
  const bool usable = line.descriptor >= 0 && (line.kind == CallerLine::Kind::Socket
                                                   ? connectedStreamSocket(line.descriptor)
                                                   : isatty(line.descriptor) == 1);
  if (line.kind == CallerLine::Kind::Board || line.kind == CallerLine::Kind::Unopened || usable) {
    return line;
  }
  return CallerLine{CallerLine::Kind::Unopened};
}

}  // namespace callroll
