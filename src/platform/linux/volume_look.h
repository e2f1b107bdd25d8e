#pragma once

// What file system holds a directory, for the sysop's check: its kind by
// the file system's magic number (statfs), its name and options from the
// kernel's table of mounts (/proc/self/mountinfo).

#include <string>
#include <string_view>

#include "platform/board_directory.h"

namespace callroll {

// One mount of the kernel's table: its file system type ("ext4", "nfs4",
// "fuse.glusterfs") and its options, the mount's and the file system's
// joined by a comma.
struct MountedFileSystem {
  std::string type;
  std::string options;
};

// The mount of the file system with those device numbers in a mountinfo
// text ("id parent major:minor root point options [tags] - type source
// super-options" on each line); the last one listed, or an empty one.
MountedFileSystem mountedFileSystem(std::string_view mountInfo, unsigned major, unsigned minor);

// The look of a file system with statfs's magic number and its mount.
VolumeLook volumeLookOf(unsigned long magic, const MountedFileSystem& mounted);

// The look of the file system that holds directory, with the mount table
// read from mountInfo; Unknown when directory cannot be looked at.
VolumeLook lookAtVolume(const std::string& directory, const std::string& mountInfo);

}  // namespace callroll
