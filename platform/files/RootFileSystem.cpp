#include "platform/files/RootFileSystem.h"

#include <algorithm>

namespace files {
namespace {

bool isInside(const std::string& inner, const std::string& outer) {
    if (outer == "/") return !inner.empty() && inner[0] == '/';
    return inner.size() > outer.size() && inner.compare(0, outer.size(), outer) == 0 && inner[outer.size()] == '/';
}

}  // namespace

RootFileSystem::RootFileSystem(const std::vector<volumes::MountEntry>& mounts, std::uint64_t rootMountId) {
    auto root = std::find_if(mounts.begin(), mounts.end(),
                             [&](const volumes::MountEntry& m) { return m.mountId == rootMountId; });
    if (root == mounts.end()) return;
    rootMountPoint_ = root->mountPoint;
    rootFolder_ = root->root;
    for (const auto& m : mounts)
        if (volumes::sameFileSystem(m, *root)) shown_.emplace(m.mountId, m.root);
}

std::optional<std::string> RootFileSystem::shownFolder(std::uint64_t mountId) const {
    auto found = shown_.find(mountId);
    if (found == shown_.end()) return std::nullopt;
    return found->second;
}

std::optional<std::string> RootFileSystem::folderAt(const std::string& realPath) const {
    if (rootFolder_.empty()) return std::nullopt;
    if (realPath == rootMountPoint_) return rootFolder_;
    if (!isInside(realPath, rootMountPoint_)) return std::nullopt;
    const std::string below = rootMountPoint_ == "/" ? realPath : realPath.substr(rootMountPoint_.size());
    return rootFolder_ == "/" ? below : rootFolder_ + below;
}

bool RootFileSystem::nested(const std::string& a, const std::string& b) {
    return a == b || isInside(a, b) || isInside(b, a);
}

}  // namespace files
