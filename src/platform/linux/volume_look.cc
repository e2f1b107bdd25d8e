// The file system of a directory.
//
// System calls: statfs (the magic number, which tells the kind even where
// the mount table cannot be read), stat (the device numbers, which find the
// mount in the table) and a read of /proc/self/mountinfo. Nothing is
// opened on the volume itself, and no lock is tried: a check must not
// change what it looks at.

#include "platform/linux/volume_look.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>

#include "core/text_lines.h"
#include "platform/linux/process/file_descriptor.h"

namespace callroll {
namespace {

// The magic numbers of the file systems that machines share (linux/magic.h
// and the file systems' own sources); every other one is this machine's.
constexpr unsigned long kNfsMagic = 0x6969;
constexpr unsigned long kSmbMagics[] = {0xFF534D42, 0xFE534D42, 0x517B};
constexpr unsigned long kFuseMagic = 0x65735546;
constexpr unsigned long kOtherNetworkMagics[] = {
    0x00C36400,  // CephFS
    0x01021997,  // 9P
    0x6B414653,  // AFS
    0x5346414F,  // OpenAFS
    0x0BD00BD0,  // Lustre
    0x01161970,  // GFS2
    0x7461636F,  // OCFS2
};

VolumeKind kindOf(unsigned long magic) {
  if (magic == kNfsMagic) return VolumeKind::Nfs;
  for (unsigned long smb : kSmbMagics) {
    if (magic == smb) return VolumeKind::Smb;
  }
  if (magic == kFuseMagic) return VolumeKind::Fuse;
  for (unsigned long other : kOtherNetworkMagics) {
    if (magic == other) return VolumeKind::OtherNetwork;
  }
  return VolumeKind::Local;
}

bool hasOption(std::string_view options, std::string_view wanted) {
  while (!options.empty()) {
    const std::size_t comma = options.find(',');
    if (options.substr(0, comma) == wanted) return true;
    options = comma == std::string_view::npos ? std::string_view() : options.substr(comma + 1);
  }
  return false;
}

// The blank-separated fields of a line.
std::vector<std::string_view> fieldsOf(std::string_view line) {
  std::vector<std::string_view> fields;
  while (!line.empty()) {
    const std::size_t start = line.find_first_not_of(' ');
    if (start == std::string_view::npos) break;
    line.remove_prefix(start);
    const std::size_t end = line.find(' ');
    fields.push_back(line.substr(0, end));
    line = end == std::string_view::npos ? std::string_view() : line.substr(end);
  }
  return fields;
}

}  // namespace

MountedFileSystem mountedFileSystem(std::string_view mountInfo, unsigned major, unsigned minor) {
  const std::string device = std::to_string(major) + ":" + std::to_string(minor);
  MountedFileSystem found;
  TextLines lines(mountInfo);
  while (!lines.atEnd()) {
    const std::vector<std::string_view> fields = fieldsOf(lines.next());
    if (fields.size() < 6 || fields[2] != device) continue;
    // The optional tags end at a lone "-"; the type, the source and the
    // file system's options follow it.
    std::size_t dash = 6;
    while (dash < fields.size() && fields[dash] != "-") ++dash;
    if (dash + 1 >= fields.size()) continue;
    found.type = std::string(fields[dash + 1]);
    found.options = std::string(fields[5]);
    if (dash + 3 < fields.size()) found.options += "," + std::string(fields[dash + 3]);
  }
  return found;
}

VolumeLook volumeLookOf(unsigned long magic, const MountedFileSystem& mounted) {
  VolumeLook look{kindOf(magic), mounted.type, false};
  if (look.kind == VolumeKind::Nfs) {
    // nolock is shown as local_lock=all; local_lock=flock leaves record locks shared.
    look.localLocksOnly = hasOption(mounted.options, "local_lock=all") ||
                          hasOption(mounted.options, "local_lock=posix") ||
                          hasOption(mounted.options, "nolock");
  } else if (look.kind == VolumeKind::Smb) {
    look.localLocksOnly = hasOption(mounted.options, "nobrl");
  }
  return look;
}

VolumeLook lookAtVolume(const std::string& directory, const std::string& mountInfo) {
  struct statfs system {};
  struct stat entry {};
  if (::statfs(directory.c_str(), &system) != 0 || ::stat(directory.c_str(), &entry) != 0) {
    return {};
  }
  std::string table;
  const FileDescriptor file = openDescriptor(mountInfo, O_RDONLY);
  MountedFileSystem mounted;
  if (file.valid() && readAll(file.get(), 4 * 1024 * 1024, &table) == 0) {
    mounted = mountedFileSystem(table, major(entry.st_dev), minor(entry.st_dev));
  }
  return volumeLookOf(static_cast<unsigned long>(system.f_type), mounted);
}

}  // namespace callroll
