// Prepares a benchmark board: run in a board directory, it writes both
// bulletins as a run would leave them with a full list, callerCount callers
// of sample data, so that a run there keeps callerCount - 1 of them.
// Prints the colour bulletin's size in bytes.

#include <cstdio>
#include <string>

#include "bulletin/bulletin_composer.h"
#include "config/config_reader.h"
#include "core/run_failure.h"
#include "platform/linux/storage/linux_file_system.h"
#include "sample_list.h"

int main() {
  using namespace callroll;
  LinuxFileSystem files;
  std::string bytes;
  if (files.readFile(std::string(kConfigFileName), kConfigReadLimit, &bytes) != kOk) {
    std::fputs("make_bulletin: no callroll.cfg here\n", stderr);
    return 1;
  }
  try {
    ConfigLines lines;
    const RunConfig config = readConfig(bytes, lines);
    const int callers = config.callerCount;
    BulletinHistory kept;
    bench::sampleHistory(config, callers - 1, kept);
    const CallerEntry newest = bench::sampleEntry(config, callers);
    const std::string count = listCountText(static_cast<std::size_t>(callers));
    const std::string colour =
        composeBulletin(BulletinVariant::Colour, config, kept, newest, count);
    const std::string plain = composeBulletin(BulletinVariant::Plain, config, kept, newest, count);
    if (files.replaceFile(config.colourBulletinPath, colour) != kOk ||
        files.replaceFile(config.plainBulletinPath, plain) != kOk) {
      std::fputs("make_bulletin: cannot write the bulletins\n", stderr);
      return 1;
    }
    std::printf("%zu\n", colour.size());
    return 0;
  } catch (const RunFailure& failure) {
    std::fprintf(stderr, "make_bulletin: callroll.cfg fails with %d\n", failure.number());
    return 1;
  }
}
