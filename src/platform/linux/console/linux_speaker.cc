// The speaker on Linux.
//
// System calls: open and ioctl KDGKBTYPE, KIOCSOUND (1193182 / Hz, 0 for off)
// on a virtual console; open, ioctl EVIOCGBIT and write of EV_SND/SND_TONE
// events on an evdev PC speaker; clock_nanosleep(CLOCK_MONOTONIC,
// TIMER_ABSTIME) to hold each tone until its deadline.
//
// Left out: KDMKTONE (its length is rounded to timer ticks and it returns at
// once), the console's bell escape sequences (they would mix with the screen
// output), a BEL in place of a missing speaker, and serial lines as
// consoles: a line is never a candidate. That an ioctl succeeded does not
// prove that a speaker exists; nothing here relies on it.

#include "platform/linux/console/linux_speaker.h"

#include <fcntl.h>
#include <linux/input.h>
#include <linux/kd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/linux/process/file_descriptor.h"
#include "platform/linux/process/signals.h"

namespace callroll {
namespace {

constexpr long kPitClockHertz = 1193182;
constexpr long kNanosecondsPerSecond = 1000000000;

FileDescriptor openDevice(const std::string& path) {
  return openDescriptor(path, O_WRONLY | O_NONBLOCK);
}

struct timespec later(struct timespec start, std::chrono::nanoseconds length) {
  const long long total = start.tv_nsec + length.count();
  start.tv_sec += static_cast<time_t>(total / kNanosecondsPerSecond);
  start.tv_nsec = static_cast<long>(total % kNanosecondsPerSecond);
  if (start.tv_nsec < 0) {
    start.tv_sec -= 1;
    start.tv_nsec += kNanosecondsPerSecond;
  }
  return start;
}

// Told to end, or SIGHUP: the caller or the console has gone, and the board
// expects the door done within seconds, not after a long alarm.
bool alarmCalledOff() { return terminationRequested() || hangUpReceived(); }

}  // namespace

SpeakerDevices machineSpeakerDevices() {
  return SpeakerDevices{{"/dev/tty", "/dev/tty0"},
                        {"/dev/input/by-path/platform-pcspkr-event-spkr"}};
}

LinuxSpeaker::LinuxSpeaker(const SpeakerDevices& candidates) : candidates_(candidates) {}

void LinuxSpeaker::findDevice() {
  if (deviceSought_) return;
  deviceSought_ = true;
  for (const std::string& path : candidates_.consoles) {
    if (openConsole(path)) return;
  }
  for (const std::string& path : candidates_.toneEvents) {
    if (openToneEvents(path)) return;
  }
}

bool LinuxSpeaker::audible() {
  findDevice();
  return kind_ != Kind::Silent;
}

LinuxSpeaker::~LinuxSpeaker() {
  silence();
  dropDevice();
}

bool LinuxSpeaker::openConsole(const std::string& path) {
  FileDescriptor device = openDevice(path);
  if (!device.valid()) return false;
  char keyboardType = 0;
  // KDGKBTYPE tells a virtual console from any other terminal; KIOCSOUND(0)
  // that this process may sound it (its own console, or CAP_SYS_TTY_CONFIG).
  if (::ioctl(device.get(), KDGKBTYPE, &keyboardType) != 0 ||
      ::ioctl(device.get(), KIOCSOUND, 0) != 0) {
    return false;
  }
  device_ = std::move(device);
  kind_ = Kind::Console;
  return true;
}

bool LinuxSpeaker::openToneEvents(const std::string& path) {
  FileDescriptor device = openDevice(path);
  if (!device.valid()) return false;
  unsigned long soundBits[SND_MAX / (8 * sizeof(unsigned long)) + 1] = {};
  const bool canTone = ::ioctl(device.get(), EVIOCGBIT(EV_SND, sizeof soundBits), soundBits) >= 0 &&
                       (soundBits[SND_TONE / (8 * sizeof(unsigned long))] >>
                        (SND_TONE % (8 * sizeof(unsigned long)))) &
                           1;
  if (!canTone) return false;
  device_ = std::move(device);
  kind_ = Kind::ToneEvents;
  return true;
}

bool LinuxSpeaker::sound(int hertz) {
  if (hertz < 0) hertz = 0;
  switch (kind_) {
    case Kind::Console:
      return ::ioctl(device_.get(), KIOCSOUND, hertz == 0 ? 0 : kPitClockHertz / hertz) == 0;
    case Kind::ToneEvents: {
      struct input_event event {};
      event.type = EV_SND;
      event.code = SND_TONE;
      event.value = hertz;
      return writeAll(device_.get(), {reinterpret_cast<const char*>(&event), sizeof event}) == 0;
    }
    case Kind::Silent:
      break;
  }
  return true;
}

void LinuxSpeaker::dropDevice() {
  (void)device_.close();  // a speaker that fails to close is silent all the same
  kind_ = Kind::Silent;
  sounding_ = false;
}

bool LinuxSpeaker::tone(int hertz, std::chrono::nanoseconds length) {
  installSignalHandlers();  // a tone waits
  if (alarmCalledOff()) {
    silence();
    return false;
  }
  findDevice();
  if (kind_ == Kind::Silent) return true;
  struct timespec start {};
  if (sounding_) {
    start = toneEnd_;
  } else {
    clock_gettime(CLOCK_MONOTONIC, &start);
  }
  if (!sound(hertz)) {
    dropDevice();  // a device that stops answering is not tried again: silent from here on
    return true;
  }
  sounding_ = true;
  toneEnd_ = later(start, length);
  // clock_nanosleep answers its error itself and leaves errno alone.
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &toneEnd_, nullptr) == EINTR) {
    if (alarmCalledOff()) {
      silence();
      return false;
    }
  }
  return true;
}

void LinuxSpeaker::silence() {
  if (kind_ != Kind::Silent) sound(0);
  sounding_ = false;
}

}  // namespace callroll
