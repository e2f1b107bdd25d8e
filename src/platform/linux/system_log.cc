#include "platform/linux/system_log.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/linux/process/file_descriptor.h"

namespace callroll {
namespace {

// user (1) * 8 + err (3).
constexpr int kUserError = 11;

}  // namespace

bool writeSystemLog(std::string_view text, const std::string& socketPath) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (socketPath.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, socketPath.data(), socketPath.size());
  const FileDescriptor logSocket(::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  if (!logSocket.valid()) return false;
  if (::connect(logSocket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) !=
      0) {
    return false;
  }
  const std::string message = "<" + std::to_string(kUserError) + ">callroll[" +
                              std::to_string(::getpid()) + "]: " + std::string(text);
  ssize_t sent;
  do {
    sent = ::send(logSocket.get(), message.data(), message.size(), MSG_NOSIGNAL);
  } while (sent < 0 && errno == EINTR);
  return sent == static_cast<ssize_t>(message.size());
}

}  // namespace callroll
