#include "platform/volumes/MountInfo.h"

#include <algorithm>
#include <charconv>

namespace volumes {
namespace {

// mountinfo escapes blanks, tabs, newlines and backslashes as \ooo.
std::string unescape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 3 < text.size()) {
            int value = 0;
            bool octal = true;
            for (std::size_t k = 1; k <= 3; ++k) {
                char c = text[i + k];
                if (c < '0' || c > '7') octal = false;
                else value = value * 8 + (c - '0');
            }
            if (octal) {
                out.push_back(static_cast<char>(value));
                i += 3;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

std::vector<std::string_view> split(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    while (start < line.size()) {
        std::size_t end = line.find(' ', start);
        if (end == std::string_view::npos) end = line.size();
        if (end > start) fields.push_back(line.substr(start, end - start));
        start = end + 1;
    }
    return fields;
}

bool startsWithFolder(std::string_view path, std::string_view folder) {
    return path == folder || (path.size() > folder.size() && path.substr(0, folder.size()) == folder &&
                              path[folder.size()] == '/');
}

bool isHidden(std::string_view mountPoint) {
    static constexpr std::string_view hidden[] = {"/boot", "/efi", "/proc", "/sys", "/dev", "/snap", "/var/lib"};
    for (auto folder : hidden)
        if (startsWithFolder(mountPoint, folder)) return true;
    return startsWithFolder(mountPoint, "/run") && !startsWithFolder(mountPoint, "/run/media");
}

}  // namespace

bool isNetworkFileSystem(std::string_view fsType) {
    static constexpr std::string_view network[] = {"nfs",       "nfs4",      "cifs",       "smb3",     "smbfs",
                                                   "fuse.sshfs", "sshfs",    "ceph",       "glusterfs", "davfs",
                                                   "fuse.rclone", "afs",     "9p",         "fuse.davfs2"};
    return std::find(std::begin(network), std::end(network), fsType) != std::end(network);
}

std::vector<MountEntry> parseMountInfo(std::string_view text) {
    std::vector<MountEntry> mounts;
    while (!text.empty()) {
        std::size_t eol = text.find('\n');
        std::string_view line = text.substr(0, eol);
        text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
        auto fields = split(line);
        // id parent major:minor root mount-point options [optional...] - type source super-options
        auto dash = std::find(fields.begin(), fields.end(), std::string_view("-"));
        if (fields.size() < 6 || dash == fields.end() || fields.end() - dash < 3 || dash - fields.begin() < 6) continue;
        MountEntry entry;
        std::from_chars(fields[0].data(), fields[0].data() + fields[0].size(), entry.mountId);
        std::string_view device = fields[2];
        std::size_t colon = device.find(':');
        if (colon == std::string_view::npos) continue;
        std::from_chars(device.data(), device.data() + colon, entry.major);
        std::from_chars(device.data() + colon + 1, device.data() + device.size(), entry.minor);
        entry.root = unescape(fields[3]);
        entry.mountPoint = unescape(fields[4]);
        entry.fsType = std::string(*(dash + 1));
        entry.source = unescape(*(dash + 2));
        mounts.push_back(std::move(entry));
    }
    return mounts;
}

bool sameFileSystem(const MountEntry& a, const MountEntry& b) { return a.major == b.major && a.minor == b.minor; }

std::vector<MountEntry> visibleVolumes(const std::vector<MountEntry>& mounts) {
    std::vector<MountEntry> kept;
    auto listed = [&](const MountEntry& m) {
        return std::any_of(kept.begin(), kept.end(), [&](const MountEntry& k) { return sameFileSystem(k, m); });
    };
    // A later mount over "/" hides the earlier one: the last is the one in use.
    auto root = std::find_if(mounts.rbegin(), mounts.rend(), [](const MountEntry& m) { return m.mountPoint == "/"; });
    if (root != mounts.rend()) kept.push_back(*root);
    for (const auto& m : mounts) {
        if (m.mountPoint == "/" || isHidden(m.mountPoint)) continue;
        bool blockDevice = m.source.rfind("/dev/", 0) == 0 && m.fsType != "squashfs";
        if (!blockDevice && !isNetworkFileSystem(m.fsType) && m.fsType != "zfs") continue;
        if (listed(m)) continue;
        kept.push_back(m);
    }
    return kept;
}

}  // namespace volumes
