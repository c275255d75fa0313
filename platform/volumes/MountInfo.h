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

// What a volume list shows of the mount table, in its order with "/" first:
// - file systems on a block device ("/dev/..."), the network file systems and ZFS;
//   pseudo and in-memory ones (proc, sysfs, cgroup, tmpfs, devpts, overlay ...) have no
//   device and fall out, and so do squashfs images (snaps), which are parts of the system;
// - the mount at "/" always, whatever its type (in a container it is an overlay);
// - not the system's hidden mounts (below /boot, /efi, /proc, /sys, /dev, /run except
//   /run/media, /snap, /var/lib), as a file manager hides them;
// - one mount per device: bind mounts and further subvolumes of a device already listed
//   are duplicates of it.
std::vector<MountEntry> visibleVolumes(const std::vector<MountEntry>& mounts);

bool isNetworkFileSystem(std::string_view fsType);

}  // namespace volumes
