#include "platform/files/RootFileSystem.h"

#include <algorithm>

namespace files {

RootFileSystem::RootFileSystem(const std::vector<volumes::MountEntry>& mounts, std::uint64_t rootMountId) {
    auto root = std::find_if(mounts.begin(), mounts.end(),
                             [&](const volumes::MountEntry& m) { return m.mountId == rootMountId; });
    if (root == mounts.end()) return;
    for (const auto& m : mounts)
        if (volumes::sameFileSystem(m, *root)) mountIds_.insert(m.mountId);
}

}  // namespace files
