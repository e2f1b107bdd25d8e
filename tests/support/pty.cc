#include "support/pty.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace callroll::testkit {
namespace {

void require(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("pseudo-terminal: ") + what);
}

termios boardSettings(termios t) {
  t.c_iflag = ICRNL | IXON;
  t.c_oflag = OPOST | ONLCR;
  t.c_lflag = ECHO | ICANON | ISIG;
  t.c_cflag = CS8 | CREAD | CSTOPB | CRTSCTS | HUPCL;
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  cfsetspeed(&t, B2400);
  return t;
}

}  // namespace

PseudoTerminal::PseudoTerminal() {
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  require(master_ >= 0 && grantpt(master_) == 0 && unlockpt(master_) == 0, "posix_openpt");
  char name[128];
  require(ptsname_r(master_, name, sizeof name) == 0, "ptsname_r");
  slavePath_ = name;
  slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  require(slave_ >= 0, "open slave");
  termios t{};
  require(tcgetattr(slave_, &t) == 0, "tcgetattr");
  t = boardSettings(t);
  require(tcsetattr(slave_, TCSANOW, &t) == 0, "tcsetattr");
  require(pipe2(wake_, O_CLOEXEC) == 0, "pipe2");
  reader_ = std::thread([this] { drain(); });
}

PseudoTerminal::~PseudoTerminal() {
  const char stop = 'q';
  (void)!::write(wake_[1], &stop, 1);
  reader_.join();
  closeMaster();
  ::close(slave_);
  ::close(wake_[0]);
  ::close(wake_[1]);
}

termios PseudoTerminal::slaveSettings() const {
  termios t{};
  tcgetattr(slave_, &t);
  return t;
}

std::string PseudoTerminal::received() const {
  std::lock_guard lock(mutex_);
  return received_;
}

std::string PseudoTerminal::waitForBytes(std::size_t count, std::chrono::milliseconds limit) const {
  std::unique_lock lock(mutex_);
  changed_.wait_for(lock, limit, [&] { return received_.size() >= count || hungUp_; });
  return received_;
}

void PseudoTerminal::type(std::string_view bytes) {
  std::lock_guard lock(mutex_);
  while (!bytes.empty() && master_ >= 0) {
    const ssize_t count = ::write(master_, bytes.data(), bytes.size());
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(count));
  }
}

void PseudoTerminal::hangUp() {
  const char command = 'h';
  (void)!::write(wake_[1], &command, 1);
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return hungUp_; });
}

void PseudoTerminal::hangUpAfter(std::size_t count) {
  std::lock_guard lock(mutex_);
  hangUpAfter_ = count;
}

void PseudoTerminal::stopReadingAfter(std::size_t count) {
  std::lock_guard lock(mutex_);
  stopReadingAfter_ = count;
}

void PseudoTerminal::readAgain() {
  const char command = 'g';
  (void)!::write(wake_[1], &command, 1);
}

void PseudoTerminal::closeMaster() {
  std::lock_guard lock(mutex_);
  if (master_ >= 0) ::close(master_);
  master_ = -1;
  hungUp_ = true;
  changed_.notify_all();
}

void PseudoTerminal::drain() {
  while (true) {
    int master = -1;
    bool reading = true;
    {
      std::lock_guard lock(mutex_);
      master = master_;
      reading = received_.size() < stopReadingAfter_;
    }
    pollfd ends[2] = {{reading ? master : -1, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    if (poll(ends, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (ends[1].revents & POLLIN) {
      char command = 0;
      if (::read(wake_[0], &command, 1) == 1 && command == 'h') {
        closeMaster();
        continue;
      }
      if (command == 'g') {
        std::lock_guard lock(mutex_);
        stopReadingAfter_ = std::numeric_limits<std::size_t>::max();
        continue;
      }
      return;
    }
    if (ends[0].revents == 0) continue;
    char buffer[4096];
    const ssize_t count = ::read(master, buffer, sizeof buffer);
    if (count <= 0) {
      // EIO: nothing holds the slave open any more; wait for the stop.
      closeMaster();
      continue;
    }
    std::lock_guard lock(mutex_);
    received_.append(buffer, static_cast<std::size_t>(count));
    if (received_.size() >= hangUpAfter_ && master_ >= 0) {
      ::close(master_);
      master_ = -1;
      hungUp_ = true;
    }
    changed_.notify_all();
  }
}

}  // namespace callroll::testkit
