// The file system of a bulletin's directory, as the sysop's check is told it.

#include "platform/linux/volume_look.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace callroll {
namespace {

// A mount table as the kernel gives it: a disk, tagged and untagged mounts,
// NFS with and without shared locks, a SMB share, a GlusterFS volume.
constexpr std::string_view kMountInfo =
    "21 1 254:1 / / rw,relatime shared:1 - ext4 /dev/vda1 rw,errors=remount-ro\n"
    "40 21 0:45 / /srv/bbs rw,relatime shared:20 - nfs4 files:/bbs "
    "rw,vers=4.2,rsize=1048576,hard,proto=tcp,local_lock=none,addr=192.0.2.9\n"
    "41 21 0:46 / /srv/old rw,relatime - nfs files:/old "
    "rw,vers=3,hard,nolock,proto=tcp,local_lock=all,addr=192.0.2.9\n"
    "42 21 0:47 / /srv/smb rw,relatime - cifs //files/bbs rw,vers=3.1.1,nobrl,uid=0\n"
    "43 21 0:48 / /srv/gluster rw,relatime - fuse.glusterfs files:bbs "
    "rw,user_id=0,group_id=0,default_permissions,allow_other\n"
    "44 21 0:45 / /mnt/again rw,relatime master:20 unbindable - nfs4 files:/bbs "
    "rw,vers=4.2,local_lock=none\n";

TEST(VolumeLook, MountsAreFoundByTheirDeviceNumbers) {
  EXPECT_EQ("ext4", mountedFileSystem(kMountInfo, 254, 1).type);
  EXPECT_EQ("fuse.glusterfs", mountedFileSystem(kMountInfo, 0, 48).type);
  EXPECT_EQ("cifs", mountedFileSystem(kMountInfo, 0, 47).type);
  // The last mount of a device gives its options; tags before "-" are skipped.
  EXPECT_EQ("rw,relatime,rw,vers=4.2,local_lock=none",
            mountedFileSystem(kMountInfo, 0, 45).options);
  EXPECT_EQ("", mountedFileSystem(kMountInfo, 0, 99).type);
  EXPECT_EQ("", mountedFileSystem("broken line\n", 0, 45).type);
}

TEST(VolumeLook, KindsAndLocksThatStayOnThisMachine) {
  struct Row {
    unsigned long magic;
    unsigned minor;  // the mount in kMountInfo, major 0
    VolumeKind kind;
    bool localLocksOnly;
  } const rows[] = {
      {0x6969, 45, VolumeKind::Nfs, false},               // NFSv4, locks shared
      {0x6969, 46, VolumeKind::Nfs, true},                // NFSv3 with nolock
      {0xFF534D42, 47, VolumeKind::Smb, true},            // CIFS with nobrl
      {0x65735546, 48, VolumeKind::Fuse, false},          // GlusterFS
      {0x00C36400, 99, VolumeKind::OtherNetwork, false},  // CephFS, not in the table
      {0xEF53, 99, VolumeKind::Local, false},             // ext4
      {0x01021994, 99, VolumeKind::Local, false},         // tmpfs
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << std::hex << row.magic << " on 0:" << std::dec << row.minor);
    const VolumeLook look = volumeLookOf(row.magic, mountedFileSystem(kMountInfo, 0, row.minor));
    EXPECT_EQ(row.kind, look.kind);
    EXPECT_EQ(row.localLocksOnly, look.localLocksOnly);
  }
}

// Whatever file system the test runs on, its look names it.
TEST(VolumeLook, ARealDirectory) {
  testkit::ScopedTempDir dir;
  const VolumeLook look = lookAtVolume(dir.path(), "/proc/self/mountinfo");
  EXPECT_NE(VolumeKind::Unknown, look.kind);
  EXPECT_FALSE(look.type.empty());
  EXPECT_EQ(VolumeKind::Unknown, lookAtVolume(dir.file("missing"), "/proc/self/mountinfo").kind);
}

}  // namespace
}  // namespace callroll
