#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <map>
#include <optional>
#include <set>
#include <tuple>
#include <string>

#include "platform/volumes/IVolumeSource.h"
#include "platform/volumes/MountInfo.h"

struct statvfs;

namespace volumes {

// The volume list of Linux: the visible mounts of /proc/self/mountinfo, each with
// - name: its file-system label (udev's /dev/disk/by-label; without udev, read from the
//   file system with libblkid), else the mount point's last component; "/" without
//   label takes the system's name (NAME of os-release);
// - capacities from statvfs: total = f_blocks, available = f_bavail, in f_frsize units,
//   the figures of df;
// - internal: on a block device that is neither removable nor on USB (followed through
//   device-mapper and RAID to the disks below); network shares and loop images are not
//   internal; "/" on no block device at all (a container's overlay, ZFS) is;
// - identifier: the device number (or the share's source text), which a hash turns into
//   the per-run identifier.
class MountedVolumes : public IVolumeSource {
public:
    struct Paths {
        std::string mountinfo = "/proc/self/mountinfo";
        std::string sys = "/sys";
        std::string dev = "/dev";
        std::string osRelease = "/etc/os-release";
    };
    // Fills total and available bytes of a mount; returns 0 or an errno value.
    using CapacityReader = std::function<int(const MountEntry& mount, std::int64_t& total, std::int64_t& available)>;

    MountedVolumes();
    MountedVolumes(Paths paths, CapacityReader capacity);

    std::optional<std::vector<VolumeRecord>> mountedVolumes() override;

    // Whether the block device major:minor is internal, read from the sys tree.
    bool isInternalDevice(unsigned major, unsigned minor) const;
    bool isInternalDevice(const MountEntry& mount) const;

    // The default reader: statvfs at once for local file systems; for network shares and
    // FUSE mounts on a helper thread, given up after 500 ms.
    static int capacityOf(const MountEntry& mount, std::int64_t& total, std::int64_t& available);
    // statvfs on a helper thread, given up after the timeout: a stale network share
    // must not hold the tick. While a call on a mount point hangs, no second one starts.
    static int capacityWithTimeout(const std::string& mountPoint, std::int64_t& total, std::int64_t& available,
                                   std::chrono::milliseconds timeout);
    static int capacityNow(const std::string& mountPoint, std::int64_t& total, std::int64_t& available);

private:
    bool isInternalSysPath(const std::string& sysPath, int depth) const;
    std::string systemName() const;
    // A source's path with the dev folder of paths_ in place of "/dev".
    std::string devicePath(const std::string& source) const;

    Paths paths_;
    CapacityReader capacity_;
    std::string systemName_;  // os-release does not change while the system runs
    // The internal flag per mount (id and device): a mount does not move to another
    // disk, and the walk through the sys tree is most of a tick's cost. Used by the
    // sampler's tick only, one at a time.
    std::map<std::tuple<unsigned, unsigned, unsigned>, bool> internalByMount_;
    // The same for labels read from the devices (no udev).
    std::map<std::tuple<unsigned, unsigned, unsigned>, std::optional<std::string>> labelByMount_;
};

}  // namespace volumes
