#pragma once

// The PC speaker on Linux: the console tone ioctl on a virtual console, else
// an evdev PC-speaker device, else silence. Which one is chosen once, at the
// first tone, so that a run without an alarm touches no device; a silent
// speaker's tones take no time.

#include <chrono>
#include <string>
#include <vector>

#include "platform/linux/process/file_descriptor.h"
#include "platform/speaker.h"

namespace callroll {

struct SpeakerDevices {
  // Tried first, in order: a device that answers KDGKBTYPE and KIOCSOUND.
  std::vector<std::string> consoles;
  // Then these: an evdev device that can play SND_TONE.
  std::vector<std::string> toneEvents;
};

// The devices of this machine: the controlling terminal, then /dev/tty0, then
// the PC-speaker input device.
SpeakerDevices machineSpeakerDevices();

class LinuxSpeaker : public Speaker {
 public:
  explicit LinuxSpeaker(const SpeakerDevices& candidates = machineSpeakerDevices());
  LinuxSpeaker(const LinuxSpeaker&) = delete;
  LinuxSpeaker& operator=(const LinuxSpeaker&) = delete;
  // Turns the sound off.
  ~LinuxSpeaker() override;

  // A tone that follows another without silence() between them is timed
  // from the end of that one, so a run of tones does not drift. Returns false
  // at once, with the sound off, when the process is told to end or gets SIGHUP.
  bool tone(int hertz, std::chrono::nanoseconds length) override;
  void silence() override;

  // False when no device was found: tones are silent and instant.
  bool audible();

 private:
  enum class Kind { Silent, Console, ToneEvents };

  void findDevice();
  bool openConsole(const std::string& path);
  bool openToneEvents(const std::string& path);
  // Starts a tone of hertz, or stops the sound for 0; false when the device refused.
  bool sound(int hertz);
  void dropDevice();

  const SpeakerDevices candidates_;
  bool deviceSought_ = false;
  Kind kind_ = Kind::Silent;
  FileDescriptor device_;
  bool sounding_ = false;
  struct timespec toneEnd_ {};
};

}  // namespace callroll
