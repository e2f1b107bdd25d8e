// The connection to the board's port: inet_pton for the address, then a
// non-blocking connect and a poll for its end, so that a host that never
// answers holds the run only for the limit; SO_ERROR tells how the attempt
// ended. The socket keeps O_NONBLOCK: the socket line sends
// and receives with MSG_DONTWAIT whatever the flags.
//
// Left out: host names. The door is linked statically, and a static
// program's name lookup needs the very glibc it was built with at run time;
// a board that opens a port for its door does so on an address it knows.
// Any socket option (the board's side owns the session), and any retry after
// the board refused.

#include "platform/linux/line/board_connection.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "core/run_failure.h"
#include "platform/linux/process/file_descriptor.h"

namespace callroll {
namespace {

// True once the socket is connected within limit.
bool connectWithin(int fd, const sockaddr* address, socklen_t length,
                   std::chrono::milliseconds limit) {
  if (::connect(fd, address, length) == 0) return true;
  if (errno != EINPROGRESS) return false;
  pollfd done{fd, POLLOUT, 0};
  if (poll(&done, 1, static_cast<int>(limit.count())) != 1) return false;
  int error = 0;
  socklen_t errorLength = sizeof error;
  return getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &errorLength) == 0 && error == 0;
}

}  // namespace

BoardConnection connectToBoard(const std::string& host, int port, std::chrono::milliseconds limit) {
  sockaddr_in v4{};
  sockaddr_in6 v6{};
  const sockaddr* address = nullptr;
  socklen_t length = 0;
  if (inet_pton(AF_INET, host.c_str(), &v4.sin_addr) == 1) {
    v4.sin_family = AF_INET;
    v4.sin_port = htons(static_cast<std::uint16_t>(port));
    address = reinterpret_cast<const sockaddr*>(&v4);
    length = sizeof v4;
  } else if (inet_pton(AF_INET6, host.c_str(), &v6.sin6_addr) == 1) {
    v6.sin6_family = AF_INET6;
    v6.sin6_port = htons(static_cast<std::uint16_t>(port));
    address = reinterpret_cast<const sockaddr*>(&v6);
    length = sizeof v6;
  } else {
    return {CallerLine{CallerLine::Kind::Unopened}, kBadFileName};
  }
  FileDescriptor socket(
      ::socket(address->sa_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (socket.get() < 0 || !connectWithin(socket.get(), address, length, limit)) {
    return {CallerLine{CallerLine::Kind::Unopened}, kDeviceIoError};
  }
  return {CallerLine{CallerLine::Kind::Socket, socket.release()}, kOk};
}

}  // namespace callroll
