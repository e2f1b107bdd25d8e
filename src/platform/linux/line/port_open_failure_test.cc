#include "platform/linux/line/port_open_failure.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "platform/linux/line/linux_serial_port.h"
#include "support/pty.h"
#include "support/temp_dir.h"

namespace callroll {
namespace {

namespace fs = std::filesystem;
using testkit::ScopedTempDir;

// The port as a run opens it: select, then open at 2400.
PortOpenFailure openedThrough(const std::string& linkDirectory, int port) {
  LinuxSerialPort line(linkDirectory, -1, -1);
  line.select(port);
  PortSettings settings;
  settings.portNumber = static_cast<std::int16_t>(port);
  settings.speed = 2400;
  line.open(settings);
  const PortOpenFailure failure = line.openFailure();
  line.close();
  return failure;
}

TEST(PortOpenFailure, EachDeviceThatCannotBeALineSaysWhereAndWhy) {
  const ScopedTempDir dir;
  fs::create_symlink(dir.file("ttyUSB-unplugged"), dir.file("COM1"));
  dir.write("COM2", "a file");
  fs::create_directory(dir.file("COM3"));
  EXPECT_EQ((PortOpenFailure{57, "COM1 -> " + dir.file("ttyUSB-unplugged"),
                             "it does not exist (unplugged, or a bridge's line closed)"}),
            openedThrough(dir.path(), 1));
  EXPECT_EQ((PortOpenFailure{57, "COM2", "it is no terminal"}), openedThrough(dir.path(), 2));
  EXPECT_EQ("it is a directory, no terminal", openedThrough(dir.path(), 3).reason);
  // A terminal opens; with no COM4 the line is standard input and output.
  const testkit::PseudoTerminal pty;
  fs::create_symlink(pty.slavePath(), dir.file("COM5"));
  EXPECT_EQ(PortOpenFailure{}, openedThrough(dir.path(), 5));
  EXPECT_EQ(PortOpenFailure{}, openedThrough(dir.path(), 4));
}

TEST(PortOpenFailure, ReasonsByErrno) {
  const ScopedTempDir dir;
  const std::string com = dir.file("COM1");
  struct Row {
    int error;
    int number;
    const char* reason;
  } const rows[] = {
      {EACCES, 57, "this user may not read and write it"},
      {EPERM, 57, "this user may not read and write it"},
      {ENXIO, 57, "no device answers at it (unplugged?)"},
      {EBUSY, 57, "it is in use"},
      {EIO, 57, "it cannot be opened (errno 5)"},
  };
  for (const Row& row : rows) {
    const PortOpenFailure failure = portOpenFailure(com, 1, row.error);
    EXPECT_EQ(row.number, failure.number) << row.error;
    EXPECT_EQ(row.reason, failure.reason) << row.error;
    EXPECT_EQ("COM1", failure.device);
  }
}

}  // namespace
}  // namespace callroll
