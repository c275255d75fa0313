#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/volumes/MountInfo.h"

namespace files {

// The mounts that show the file system a search starts on. A folder on a device number
// other than the start's is a mount or a btrfs subvolume; the search enters it only
// when its mount shows this file system (a subvolume, nested or mounted apart such as
// /home), never another one (tmpfs, another disk, a network share, a bind mount of
// another device).
//
// A mount of this file system shows one of its folders (a bind mount the folder it
// binds, a subvolume mounted apart its own); two mounts whose folders nest show the same
// files, so the search enters only one of them.
class RootFileSystem {
public:
    RootFileSystem() = default;
    RootFileSystem(const std::vector<volumes::MountEntry>& mounts, std::uint64_t rootMountId);

    bool holdsMount(std::uint64_t mountId) const { return shown_.count(mountId) > 0; }

    // The folder of the file system that a mount of it shows; nothing for other mounts.
    std::optional<std::string> shownFolder(std::uint64_t mountId) const;
    // The folder of the file system at a path (links resolved) on the start's mount.
    std::optional<std::string> folderAt(const std::string& realPath) const;

    // Whether one of two folders of a file system is the other or inside it.
    static bool nested(const std::string& a, const std::string& b);

private:
    // Mount id -> the folder it shows, for the mounts of this file system.
    std::map<std::uint64_t, std::string> shown_;
    std::string rootMountPoint_;
    std::string rootFolder_;
};

}  // namespace files
