/*
 * Reports what the file system under a path means for nodes that share the list. checkVolume takes
 * a VolumeLook from the BoardDirectory and picks the weight of the message: nothing for an unknown
 * kind, a detail for a local disk, a warning where locks stay on this machine, a note for other
 * shared volumes. The two helpers only build the text.
 */
#include "check/volume_check.h"

namespace callroll {
namespace {

constexpr std::string_view kGuideSection =
    "; the sysop guide's \"Nodes on several machines\" says what each volume gives";

std::string localLockWarning(const VolumeLook& volume) {
  const std::string type = volume.type.empty() ? "a network file system" : volume.type;
  // nobrl is an SMB mount option, so this kind needs its own cause and remedy.
  if (volume.kind == VolumeKind::Smb) {
    return "its directory is on " + type +
           " mounted with nobrl: locks stay on this machine, so nodes on other machines "
           "can write over each other's callers; mount the share without nobrl, or keep the "
           "nodes on one machine";
  }
  return "its directory is on " + type +
         " mounted with local locks only (nolock, local_lock=all or local_lock=posix): nodes on "
         "other machines do not see this machine's locks and can write over each other's "
         "callers; mount it without them (NFSv3 then needs its lock manager, rpc.statd, on "
         "every machine) or over NFSv4";
}

std::string sharedVolumeNote(const VolumeLook& volume) {
  const std::string on = "its directory is on " + volume.type;
  switch (volume.kind) {
    case VolumeKind::Nfs:
      // A type of "nfs" adds the lock manager to the note; "nfs4" does not, because version 4 has
      // locking in the protocol itself.
      return on +
             ", a network volume (NFS): nodes on other machines that mount it take turns "
             "through its record locks, held by the server" +
             (volume.type == "nfs" ? " (NFSv3: through its lock manager, rpc.statd)" : "");
    case VolumeKind::Smb:
      return on +
             ", a network volume (SMB): nodes on other machines take turns through the "
             "server's byte-range locks";
    case VolumeKind::Fuse:
      if (volume.type == "fuse.glusterfs") {
        return on +
               ", a network volume (GlusterFS): nodes on other machines take turns through "
               "locks the volume's bricks hold for every client";
      }
      return on +
             ", a FUSE file system: nodes on other machines share the list safely only if its "
             "record locks reach every machine (sshfs's, for one, do not)";
    // Local and Unknown never come here, as checkVolume has dealt with both before it asks for
    // this text.
    default:
      return on +
             ", a file system shared between machines: nodes on other machines share the list "
             "safely only if its record locks reach every machine";
  }
}

}  // namespace

void checkVolume(const std::string& path, BoardDirectory& directory, CheckReport& report) {
  const VolumeLook volume = directory.volume(path);
  if (volume.kind == VolumeKind::Unknown) return;
  // Local is settled before localLocksOnly is looked at: locks that stay on this machine do no
  // harm on a disk no other machine uses.
  if (volume.kind == VolumeKind::Local) {
    report.detail("its directory is on " + (volume.type.empty() ? "a disk" : volume.type) +
                  ", of this machine alone");
  } else if (volume.localLocksOnly) {
    report.warn(localLockWarning(volume) + std::string(kGuideSection));
  } else {
    report.note(sharedVolumeNote(volume) + std::string(kGuideSection));
  }
}

}  // namespace callroll
