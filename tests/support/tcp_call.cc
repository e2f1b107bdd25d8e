#include "support/tcp_call.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <stdexcept>

namespace callroll::testkit {
namespace {

void require(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("TCP call: ") + what);
}

constexpr unsigned char kIac = 255;
constexpr unsigned char kSb = 250;
constexpr unsigned char kSe = 240;
constexpr unsigned char kWill = 251;

}  // namespace

BoardPort::BoardPort() {
  listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  require(listener_ >= 0, "socket");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  require(bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
              listen(listener_, 1) == 0 &&
              getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) == 0,
          "listen");
  port_ = ntohs(address.sin_port);
}

BoardPort::~BoardPort() { ::close(listener_); }

TcpCall::TcpCall(BoardPort& port) {
  pollfd waiting{port.listener(), POLLIN, 0};
  require(poll(&waiting, 1, 10'000) == 1, "no connection to the board's port");
  caller_ = accept4(port.listener(), nullptr, nullptr, SOCK_CLOEXEC);
  require(caller_ >= 0, "accept");
  require(pipe2(wake_, O_CLOEXEC) == 0, "pipe2");
  reader_ = std::thread([this] { drain(); });
}

TcpCall::TcpCall(int bufferBytes) {
  const BoardPort listening;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(listening.port()));
  caller_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // Before connect, so that the window offered is the small one.
  require(bufferBytes == 0 ||
              setsockopt(caller_, SOL_SOCKET, SO_RCVBUF, &bufferBytes, sizeof bufferBytes) == 0,
          "SO_RCVBUF");
  require(
      caller_ >= 0 && connect(caller_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0,
      "connect");
  board_ = accept4(listening.listener(), nullptr, nullptr, SOCK_CLOEXEC);
  require(board_ >= 0, "accept");
  require(bufferBytes == 0 ||
              setsockopt(board_, SOL_SOCKET, SO_SNDBUF, &bufferBytes, sizeof bufferBytes) == 0,
          "SO_SNDBUF");
  require(pipe2(wake_, O_CLOEXEC) == 0, "pipe2");
  reader_ = std::thread([this] { drain(); });
}

TcpCall::~TcpCall() {
  const char stop = 'q';
  (void)!::write(wake_[1], &stop, 1);
  reader_.join();
  for (const int fd : {board_, caller_, wake_[0], wake_[1]}) {
    if (fd >= 0) ::close(fd);
  }
}

std::string TcpCall::received() const {
  std::lock_guard lock(mutex_);
  return received_;
}

std::string TcpCall::waitForBytes(std::size_t count, std::chrono::milliseconds limit) const {
  std::unique_lock lock(mutex_);
  changed_.wait_for(lock, limit,
                    [&] { return received_.size() >= count || closedByFarEnd_ || hungUp_; });
  return received_;
}

bool TcpCall::closedByFarEnd() const {
  std::lock_guard lock(mutex_);
  return closedByFarEnd_;
}

void TcpCall::type(std::string_view bytes) {
  std::lock_guard lock(mutex_);
  while (!bytes.empty() && caller_ >= 0) {
    const ssize_t count = send(caller_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(count));
  }
}

void TcpCall::stopReadingAfter(std::size_t count) {
  std::lock_guard lock(mutex_);
  stopReadingAfter_ = count;
}

void TcpCall::readAgain() {
  const char command = 'g';
  (void)!::write(wake_[1], &command, 1);
}

void TcpCall::hangUp() { closeCaller(false); }

void TcpCall::reset() { closeCaller(true); }

void TcpCall::closeCaller(bool abortive) {
  const char command = abortive ? 'r' : 'h';
  (void)!::write(wake_[1], &command, 1);
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return hungUp_; });
}

void TcpCall::drain() {
  bool ended = false;  // end of input seen: the caller's end leaves the poll set
  while (true) {
    int caller = -1;
    {
      std::lock_guard lock(mutex_);
      caller = ended || received_.size() >= stopReadingAfter_ ? -1 : caller_;
    }
    pollfd ends[2] = {{caller, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    if (poll(ends, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (ends[1].revents & POLLIN) {
      char command = 0;
      if (::read(wake_[0], &command, 1) != 1 || command == 'q') return;
      std::lock_guard lock(mutex_);
      if (command == 'g') {
        stopReadingAfter_ = std::numeric_limits<std::size_t>::max();
        continue;
      }
      if (caller_ >= 0) {
        if (command == 'r') {
          const linger abort{1, 0};
          setsockopt(caller_, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
        }
        ::close(caller_);
        caller_ = -1;
      }
      hungUp_ = true;
      changed_.notify_all();
      continue;
    }
    if (ends[0].revents == 0) continue;
    char buffer[4096];
    const ssize_t count = recv(caller, buffer, sizeof buffer, 0);
    if (count < 0 && errno == EINTR) continue;
    std::lock_guard lock(mutex_);
    if (count <= 0) {
      ended = true;
      closedByFarEnd_ = true;
    } else {
      received_.append(buffer, static_cast<std::size_t>(count));
    }
    changed_.notify_all();
  }
}

std::string waitForData(const TcpCall& call, std::size_t count, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  std::string wire = call.received();
  while (telnetDecoded(wire).data.size() < count && !call.closedByFarEnd() &&
         std::chrono::steady_clock::now() < deadline) {
    wire = call.waitForBytes(wire.size() + 1, std::chrono::milliseconds(50));
  }
  return wire;
}

TelnetStream telnetDecoded(std::string_view wire) {
  TelnetStream stream;
  for (std::size_t at = 0; at < wire.size(); ++at) {
    const auto byte = static_cast<unsigned char>(wire[at]);
    if (byte != kIac || at + 1 >= wire.size()) {
      stream.data.push_back(wire[at]);
      continue;
    }
    const auto verb = static_cast<unsigned char>(wire[at + 1]);
    if (verb == kIac) {
      stream.data.push_back(wire[at]);
      ++at;
    } else if (verb == kSb) {
      const std::size_t end = wire.find(std::string{char(kIac), char(kSe)}, at);
      const std::size_t stop = end == std::string_view::npos ? wire.size() : end + 2;
      stream.commands.append(wire.substr(at, stop - at));
      at = stop - 1;
    } else {
      const std::size_t length = verb >= kWill ? 3 : 2;
      stream.commands.append(wire.substr(at, length));
      at += length - 1;
    }
  }
  return stream;
}

}  // namespace callroll::testkit
