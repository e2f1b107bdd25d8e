// The connection to the board's port: getaddrinfo for the host's addresses,
// then for each a non-blocking connect and a poll for its end, so that a
// host that never answers holds the run only for the limit; SO_ERROR tells
// how the attempt ended. The socket keeps O_NONBLOCK: the socket line sends
// and receives with MSG_DONTWAIT whatever the flags.
//
// Left out: any socket option (the board's side owns the session), and any
// retry after the board refused.

#include "platform/linux/board_connection.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "core/run_failure.h"
#include "platform/linux/file_descriptor.h"

namespace callroll {
namespace {

using AddressList = std::unique_ptr<addrinfo, decltype(&freeaddrinfo)>;

// True once the socket is connected within limit.
bool connectWithin(int fd, const addrinfo& address, std::chrono::milliseconds limit) {
  if (::connect(fd, address.ai_addr, address.ai_addrlen) == 0) return true;
  if (errno != EINPROGRESS) return false;
  pollfd done{fd, POLLOUT, 0};
  if (poll(&done, 1, static_cast<int>(limit.count())) != 1) return false;
  int error = 0;
  socklen_t length = sizeof error;
  return getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
}

}  // namespace

BoardConnection connectToBoard(const std::string& host, int port, std::chrono::milliseconds limit) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) {
    return {CallerLine{CallerLine::Kind::Unopened}, kBadFileName};
  }
  const AddressList addresses(found, freeaddrinfo);
  for (const addrinfo* address = addresses.get(); address != nullptr; address = address->ai_next) {
    FileDescriptor socket(::socket(address->ai_family,
                                   address->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                                   address->ai_protocol));
    if (socket.get() >= 0 && connectWithin(socket.get(), *address, limit)) {
      return {CallerLine{CallerLine::Kind::Socket, socket.release()}, kOk};
    }
  }
  return {CallerLine{CallerLine::Kind::Unopened}, kDeviceIoError};
}

}  // namespace callroll
