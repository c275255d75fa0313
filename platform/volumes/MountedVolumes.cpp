#include "platform/volumes/MountedVolumes.h"

#include <blkid/blkid.h>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>

#include "platform/procfs/ProcFile.h"
#include "platform/strings/Strings.h"

namespace volumes {
namespace {

std::string realPath(const std::string& path) {
    char buffer[PATH_MAX];
    if (!::realpath(path.c_str(), buffer)) return {};
    return buffer;
}

bool exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

// by-label names escape unsafe bytes as \xHH.
std::string unescapeLabel(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x') {
            out.push_back(static_cast<char>(std::strtol(text.substr(i + 2, 2).c_str(), nullptr, 16)));
            i += 3;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

std::map<std::string, std::string> labelsByDevice(const std::string& folder) {
    std::map<std::string, std::string> labels;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return labels;
    while (dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        std::string device = realPath(folder + "/" + entry->d_name);
        if (!device.empty()) labels.emplace(device, unescapeLabel(entry->d_name));
    }
    ::closedir(dir);
    return labels;
}

// The label in the file system's own superblock, for systems without udev's by-label
// links. Needs read access to the device (root, or the disk group); otherwise none.
std::optional<std::string> labelOnDevice(const std::string& device) {
    blkid_probe probe = blkid_new_probe_from_filename(device.c_str());
    if (!probe) return std::nullopt;
    blkid_probe_enable_superblocks(probe, 1);
    blkid_probe_set_superblocks_flags(probe, BLKID_SUBLKS_LABEL);
    std::optional<std::string> label;
    const char* value = nullptr;
    std::size_t length = 0;
    if (blkid_do_safeprobe(probe) == 0 && blkid_probe_lookup_value(probe, "LABEL", &value, &length) == 0 && value) {
        std::string text(value, strnlen(value, length));
        if (!text.empty()) label = std::move(text);
    }
    blkid_free_probe(probe);
    return label;
}

}  // namespace

MountedVolumes::MountedVolumes() : MountedVolumes(Paths{}, capacityOf) {}

int MountedVolumes::capacityOf(const MountEntry& mount, std::int64_t& total, std::int64_t& available) {
    // A thread per call costs far more than the call: only where a server can stall it.
    bool mayHang = isNetworkFileSystem(mount.fsType) || mount.fsType.rfind("fuse", 0) == 0;
    if (!mayHang) return capacityNow(mount.mountPoint, total, available);
    return capacityWithTimeout(mount.mountPoint, total, available, std::chrono::milliseconds(500));
}

MountedVolumes::MountedVolumes(Paths paths, CapacityReader capacity)
    : paths_(std::move(paths)), capacity_(std::move(capacity)), systemName_(systemName()) {}

int MountedVolumes::capacityNow(const std::string& mountPoint, std::int64_t& total, std::int64_t& available) {
    struct statvfs info{};
    if (::statvfs(mountPoint.c_str(), &info) != 0) return errno;
    total = static_cast<std::int64_t>(info.f_blocks) * static_cast<std::int64_t>(info.f_frsize);
    available = static_cast<std::int64_t>(info.f_bavail) * static_cast<std::int64_t>(info.f_frsize);
    return 0;
}

int MountedVolumes::capacityWithTimeout(const std::string& mountPoint, std::int64_t& total, std::int64_t& available,
                                        std::chrono::milliseconds timeout) {
    struct Call {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
        int result = 0;
        std::int64_t total = 0, available = 0;
    };
    static std::mutex pendingMutex;
    static std::set<std::string> pending;
    {
        std::lock_guard lock(pendingMutex);
        if (pending.count(mountPoint)) return ETIMEDOUT;
        pending.insert(mountPoint);
    }
    auto call = std::make_shared<Call>();
    std::thread([call, mountPoint] {
        std::int64_t t = 0, a = 0;
        int result = capacityNow(mountPoint, t, a);
        {
            // No longer pending before the caller hears of it, so its next call may start.
            std::lock_guard pendingLock(pendingMutex);
            pending.erase(mountPoint);
        }
        {
            std::lock_guard lock(call->mutex);
            call->result = result;
            call->total = t;
            call->available = a;
            call->finished = true;
        }
        call->done.notify_all();
    }).detach();
    std::unique_lock lock(call->mutex);
    if (!call->done.wait_for(lock, timeout, [&] { return call->finished; })) return ETIMEDOUT;
    total = call->total;
    available = call->available;
    return call->result;
}

bool MountedVolumes::isInternalSysPath(const std::string& sysPath, int depth) const {
    if (sysPath.empty() || depth > 8) return false;
    // A partition's disk is the folder above it.
    std::string disk = exists(sysPath + "/partition") ? sysPath.substr(0, sysPath.find_last_of('/')) : sysPath;
    auto name = strings::lastPathComponent(disk);
    if (name.rfind("loop", 0) == 0) return false;
    // Device-mapper (LUKS, LVM) and RAID devices sit on the disks listed as slaves.
    std::string slaves = disk + "/slaves";
    if (DIR* dir = ::opendir(slaves.c_str())) {
        bool any = false, internal = true;
        while (dirent* entry = ::readdir(dir)) {
            if (entry->d_name[0] == '.') continue;
            any = true;
            internal = internal && isInternalSysPath(realPath(slaves + "/" + entry->d_name), depth + 1);
        }
        ::closedir(dir);
        if (any) return internal;
    }
    std::string removable = procfs::readWhole(disk + "/removable");
    if (removable.empty() || removable[0] != '0') return false;
    return disk.find("/usb") == std::string::npos;
}

bool MountedVolumes::isInternalDevice(const MountEntry& mount) const {
    // btrfs reports a device number of its own (major 0): ask the source device.
    unsigned major = mount.major, minor = mount.minor;
    struct stat info{};
    if (major == 0 && ::stat(devicePath(mount.source).c_str(), &info) == 0 && S_ISBLK(info.st_mode)) {
        major = ::major(info.st_rdev);
        minor = ::minor(info.st_rdev);
    }
    return isInternalDevice(major, minor);
}

bool MountedVolumes::isInternalDevice(unsigned major, unsigned minor) const {
    return isInternalSysPath(realPath(paths_.sys + "/dev/block/" + std::to_string(major) + ":" + std::to_string(minor)), 0);
}

std::string MountedVolumes::devicePath(const std::string& source) const {
    return source.rfind("/dev/", 0) == 0 ? paths_.dev + source.substr(4) : source;
}

std::string MountedVolumes::systemName() const {
    std::istringstream lines(procfs::readWhole(paths_.osRelease));
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("NAME=", 0) != 0) continue;
        std::string value = line.substr(5);
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'')) value = value.substr(1, value.size() - 2);
        if (!value.empty()) return value;
    }
    return "Internal";
}

std::optional<std::vector<VolumeRecord>> MountedVolumes::mountedVolumes() {
    std::string table = procfs::readWhole(paths_.mountinfo);
    if (table.empty()) return std::nullopt;
    auto mounts = visibleVolumes(parseMountInfo(table));
    std::string byLabel = paths_.dev + "/disk/by-label";
    bool udevLabels = exists(byLabel);
    auto labels = labelsByDevice(byLabel);
    std::vector<VolumeRecord> records;
    records.reserve(mounts.size());
    // Only the mounts of this tick stay cached.
    decltype(internalByMount_) previous;
    previous.swap(internalByMount_);
    decltype(labelByMount_) previousLabels;
    previousLabels.swap(labelByMount_);
    for (const auto& m : mounts) {
        VolumeRecord record;
        record.url = "file://" + m.mountPoint + (m.mountPoint == "/" ? "" : "/");
        bool blockDevice = m.source.rfind("/dev/", 0) == 0;
        bool network = isNetworkFileSystem(m.fsType);

        std::optional<std::string> label;
        auto key = std::make_tuple(m.mountId, m.major, m.minor);
        if (blockDevice && udevLabels) {
            auto found = labels.find(realPath(devicePath(m.source)));
            if (found != labels.end()) label = found->second;
        } else if (blockDevice) {
            // Read from the device once per mount: a tick must not read every disk.
            auto cached = previousLabels.find(key);
            label = cached != previousLabels.end() ? cached->second : labelOnDevice(devicePath(m.source));
            labelByMount_.emplace(key, label);
        }
        record.name = label ? *label : m.mountPoint == "/" ? systemName_ : std::string(strings::lastPathComponent(m.mountPoint));

        std::int64_t total = 0, available = 0;
        if (int error = capacity_(m, total, available); error != 0) {
            record.error = std::strerror(error);
        } else {
            record.totalCapacity = total;
            record.availableCapacity = available;
        }

        if (network) record.isInternal = false;
        else if (blockDevice) {
            auto cached = previous.find(key);
            bool internal = cached != previous.end() ? cached->second : isInternalDevice(m);
            internalByMount_.emplace(key, internal);
            record.isInternal = internal;
        }
        else record.isInternal = m.mountPoint == "/" || m.fsType == "zfs";

        if (m.major != 0 || m.minor != 0) record.identifier = std::to_string(m.major) + ":" + std::to_string(m.minor);
        else if (!m.source.empty()) record.identifier = m.source;
        records.push_back(std::move(record));
    }
    return records;
}

}  // namespace volumes
