#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace volumes {

// One line of /proc/self/mountinfo.
struct MountEntry {
    unsigned mountId = 0;  // unique while mounted
    unsigned major = 0, minor = 0;
    std::string root;        // the mounted folder inside its file system
    std::string mountPoint;  // unescaped
    std::string fsType;
    std::string source;
};

std::vector<MountEntry> parseMountInfo(std::string_view text);

// Whether two mounts show the same file system: the device number mountinfo prints is
// that of the file system's superblock, shared by all its mounts (bind mounts, btrfs
// subvolumes mounted apart) and by no other file system (two tmpfs share a source text
// and a type, never a device number). stat's st_dev is not this number on btrfs, where
// every subvolume has one of its own.
bool sameFileSystem(const MountEntry& a, const MountEntry& b);

// What a volume list shows of the mount table, in its order with "/" first:
// - file systems on a block device ("/dev/..."), the network file systems and ZFS;
//   pseudo and in-memory ones (proc, sysfs, cgroup, tmpfs, devpts, overlay ...) have no
//   device and fall out, and so do squashfs images (snaps), which are parts of the system;
// - the mount at "/" always, whatever its type (in a container it is an overlay);
// - not the system's hidden mounts (below /boot, /efi, /proc, /sys, /dev, /run except
//   /run/media, /snap, /var/lib), as a file manager hides them;
// - one mount per file system (sameFileSystem): bind mounts and further subvolumes of a
//   file system already listed are duplicates of it.
std::vector<MountEntry> visibleVolumes(const std::vector<MountEntry>& mounts);

bool isNetworkFileSystem(std::string_view fsType);

}  // namespace volumes
