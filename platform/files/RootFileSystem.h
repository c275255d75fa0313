#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "platform/volumes/MountInfo.h"

namespace files {

// The mounts that show the file system a search starts on. A folder on a device number
// other than the start's is a mount or a btrfs subvolume; the search enters it only
// when its mount shows this file system (a subvolume, nested or mounted apart such as
// /home), never another one (tmpfs, another disk, a network share, a bind mount of
// another device).
class RootFileSystem {
public:
    RootFileSystem() = default;
    RootFileSystem(const std::vector<volumes::MountEntry>& mounts, std::uint64_t rootMountId);

    bool holdsMount(std::uint64_t mountId) const { return mountIds_.count(mountId) > 0; }

private:
    std::set<std::uint64_t> mountIds_;
};

}  // namespace files
