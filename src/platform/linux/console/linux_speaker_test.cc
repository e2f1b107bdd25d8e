/*
 * Runs the speaker on paths that cannot sound: tones must then succeed at once and leave a regular
 * file empty, yet answer false after SIGTERM. The fixture supplies an empty temporary file as the
 * device, and its size afterwards shows whether anything was written. The signal case runs in a
 * forked child that reports through its exit status.
 */
#include "platform/linux/console/linux_speaker.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>

#include "platform/linux/process/signals.h"

namespace callroll {
namespace {

using namespace std::chrono_literals;

// A regular file standing in for a device: nothing may be written to it.
class NotASpeaker : public ::testing::Test {
 protected:
  NotASpeaker() {
    char name[] = "/tmp/callroll-speaker-XXXXXX";
    // mkstemp overwrites the X's in place, so name is a writable array and is copied to path only
    // afterwards.
    const int fd = mkstemp(name);
    ::close(fd);
    path = name;
  }
  ~NotASpeaker() override { ::unlink(path.c_str()); }

  off_t sizeOfFile() const {
    struct stat status {};
    ::stat(path.c_str(), &status);
    return status.st_size;
  }

  std::string path;
};

TEST_F(NotASpeaker, DevicesThatCannotSoundLeaveTheSpeakerSilentAndInstant) {
  const struct {
    const char* name;
    SpeakerDevices devices;
  } rows[] = {
      {"none", {{}, {}}},
      {"regular file as console", {{path}, {}}},
      {"regular file as tone device", {{}, {path}}},
      {"/dev/null as both", {{"/dev/null"}, {"/dev/null"}}},
      {"missing devices", {{"/callroll-no-such-tty"}, {"/callroll-no-such-event"}}},
  };
  for (const auto& row : rows) {
    const auto start = std::chrono::steady_clock::now();
    {
      // The inner scope runs the destructor, which also silences, before time and size are
      // checked.
      LinuxSpeaker speaker(row.devices);
      EXPECT_FALSE(speaker.audible()) << row.name;
      EXPECT_TRUE(speaker.tone(3000, 10s)) << row.name;
      EXPECT_TRUE(speaker.tone(3600, 10s)) << row.name;
      speaker.silence();
    }
    // A silent tone must not wait out its length.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s) << row.name;
    EXPECT_EQ(sizeOfFile(), 0) << row.name;
  }
}

TEST(LinuxSpeakerTest, ToneAnswersFalseOnceTheProcessIsToldToEnd) {
  // The child raises the signal on itself, so the test process is not told to end.
  const pid_t child = ::fork();
  if (child == 0) {
    installSignalHandlers();
    LinuxSpeaker speaker(SpeakerDevices{{"/dev/null"}, {}});
    const bool beforeSignal = speaker.tone(3000, 1ms);
    std::raise(SIGTERM);
    // The signal is checked before the device, so even a silent speaker answers false.
    const bool afterSignal = speaker.tone(3000, 10s);
    ::_exit(beforeSignal && !afterSignal ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
}  // namespace callroll
