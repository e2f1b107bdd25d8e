#pragma once

// The viewer's own file handling: it reads one bulletin whole and writes one
// output as it is made. A failure is answered as a message for the sysop (the
// viewer is a normal Linux tool; it does not use the door's failure numbers).

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/byte_sink.h"
#include "viewer/list_time.h"

namespace callroll {

// The largest file the viewer reads: far above any list a board keeps (a
// list of 9999 callers is under 1 MiB), and low enough that a wrong file
// cannot exhaust memory.
inline constexpr std::size_t kLargestBulletin = 16 * 1024 * 1024;

struct FileContents {
  std::string bytes;
  std::string error;  // empty on success, else e.g. "No such file or directory"
  // When a regular file was last modified, in local time; nothing for
  // standard input and for anything but a regular file.
  std::optional<ListTime> modified;
};

// The whole file at path ("-": standard input), at most kLargestBulletin bytes.
FileContents readWholeFile(const std::string& path);

// Where the viewer's output goes as it is made: standard output
// (outputPath empty), or the file at outputPath, replaced. The file is
// opened at the first write or at finish, so that an output that is never
// made leaves it as it was; an outputPath that names the file at inputPath
// is refused, so that a bulletin is never overwritten by its own rendering.
class ViewerOutput final : public ByteSink {
 public:
  ViewerOutput(std::string outputPath, std::string inputPath);
  ~ViewerOutput();

  // Called once, last: writes what is left, closes the output (a file that
  // nothing was written to is made empty) and answers an empty text when
  // everything was written, else the message of the first failure.
  std::string finish();

 private:
  // Writes bytes after those written before; after a failure, nothing more.
  void drain(std::string_view bytes) override;
  bool opened();

  std::string outputPath_;
  std::string inputPath_;
  int fd_ = -1;
  std::string error_;
  // Written in parts of the size the door's bulletins are written in (its
  // writes were timed, docs/performance.md); 16 and 256 KiB made a full
  // list's output here in the same time.
  char buffer_[64 * 1024];
};

// The whole output at once, as ViewerOutput writes it; answers as finish.
std::string writeOutput(const std::string& outputPath, const std::string& inputPath,
                        std::string_view bytes);

}  // namespace callroll
