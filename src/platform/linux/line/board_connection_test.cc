#include "platform/linux/line/board_connection.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include "core/run_failure.h"
#include "platform/linux/process/file_descriptor.h"

namespace callroll {
namespace {

using namespace std::chrono_literals;

// A listening socket on the loopback address of family, on a free port;
// -1 where the machine has no such address.
struct Listener {
  explicit Listener(int family) : fd(::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_storage address{};
    socklen_t length = 0;
    if (family == AF_INET) {
      auto* v4 = reinterpret_cast<sockaddr_in*>(&address);
      v4->sin_family = AF_INET;
      v4->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      length = sizeof *v4;
    } else {
      auto* v6 = reinterpret_cast<sockaddr_in6*>(&address);
      v6->sin6_family = AF_INET6;
      v6->sin6_addr = in6addr_loopback;
      length = sizeof *v6;
    }
    if (bind(fd.get(), reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        listen(fd.get(), 1) != 0 ||
        getsockname(fd.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      return;
    }
    port = ntohs(family == AF_INET ? reinterpret_cast<sockaddr_in*>(&address)->sin_port
                                   : reinterpret_cast<sockaddr_in6*>(&address)->sin6_port);
  }
  FileDescriptor fd;
  int port = -1;
};

TEST(BoardConnection, ConnectsToTheBoardsPortOnEitherFamily) {
  for (const auto& [family, host] : {std::pair{AF_INET, "127.0.0.1"}, std::pair{AF_INET6, "::1"}}) {
    Listener board(family);
    if (board.port < 0) continue;  // no such loopback address here
    const BoardConnection connection = connectToBoard(host, board.port);
    ASSERT_EQ(kOk, connection.failure) << host;
    const FileDescriptor door(connection.line.descriptor);
    EXPECT_EQ(CallerLine::Kind::Socket, connection.line.kind) << host;
    EXPECT_GT(door.get(), STDERR_FILENO) << host;
    EXPECT_EQ(connection.line, checkedCallerLine(connection.line)) << host;
    const FileDescriptor accepted(accept4(board.fd.get(), nullptr, nullptr, SOCK_CLOEXEC));
    ASSERT_GE(accepted.get(), 0) << host;
    ASSERT_EQ(2, send(door.get(), "hi", 2, MSG_NOSIGNAL)) << host;
    char got[2] = {};
    EXPECT_EQ(2, recv(accepted.get(), got, 2, MSG_WAITALL)) << host;
  }
}

TEST(BoardConnection, NobodyListeningOrNoAddressIsAFailureWithNoLine) {
  int closedPort = 0;
  {
    const Listener gone(AF_INET);
    closedPort = gone.port;
  }
  const struct {
    const char* host;
    int port;
    int failure;
  } rows[] = {
      {"127.0.0.1", closedPort, kDeviceIoError},
      {"localhost", closedPort, kBadFileName},
      {"", closedPort, kBadFileName},
  };
  for (const auto& row : rows) {
    const BoardConnection connection = connectToBoard(row.host, row.port, 2s);
    EXPECT_EQ(row.failure, connection.failure) << row.host;
    EXPECT_EQ(CallerLine{CallerLine::Kind::Unopened}, connection.line) << row.host;
  }
}

}  // namespace
}  // namespace callroll
