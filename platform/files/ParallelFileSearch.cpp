#include "platform/files/ParallelFileSearch.h"

#include <algorithm>
#include <cstdlib>
#include <cerrno>
#include <condition_variable>
#include <dirent.h>
#include <sys/syscall.h>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>

#include "platform/files/RootFileSystem.h"
#include "platform/procfs/ProcFile.h"

namespace files {
namespace {

// The mount a path is on, or nothing on a kernel older than 5.8 (no mount ids).
std::optional<std::uint64_t> mountIdOf(int folderFd, const char* name) {
    struct statx info{};
    if (::statx(folderFd, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_MNT_ID, &info) != 0) return std::nullopt;
    if (!(info.stx_mask & STATX_MNT_ID)) return std::nullopt;
    return info.stx_mnt_id;
}

// A folder to read, with its device number: inside a subvolume every folder has the
// subvolume's number, so only a change from the parent's is a boundary to judge.
struct Folder {
    std::string path;
    dev_t device = 0;
    std::uint64_t mountId = 0;  // 0: not known
};

constexpr unsigned kEntryFields = STATX_TYPE | STATX_MODE | STATX_SIZE | STATX_BLOCKS | STATX_MTIME | STATX_MNT_ID;

// What the file counts: its size, but never more than the space it takes (a sparse or
// compressed file has fewer blocks), so that the sums never exceed the disk's used space.
std::int64_t countedSize(const struct statx& info) {
    const auto size = static_cast<std::int64_t>(info.stx_size);
    if (!(info.stx_mask & STATX_BLOCKS)) return size;
    return std::min(size, static_cast<std::int64_t>(info.stx_blocks) * 512);
}

struct Walk {
    const FileSearchQuery& query;
    const std::atomic<bool>& stop;
    dev_t device;
    std::int64_t boundSeconds;
    RootFileSystem fileSystem;

    // Whether folders of a device number are on the search's file system, decided at the
    // first folder met with it: a device number belongs to one file system only.
    std::mutex devicesMutex;
    std::map<dev_t, bool> devices;  // guarded by devicesMutex

    bool entersDevice(int folderFd, const char* name, dev_t device) {
        std::lock_guard lock(devicesMutex);
        auto known = devices.find(device);
        if (known != devices.end()) return known->second;
        auto mountId = mountIdOf(folderFd, name);
        bool enters = mountId && fileSystem.holdsMount(*mountId);
        devices.emplace(device, enters);
        return enters;
    }

    // Folders of the file system the walk reads, the start's and those of the mounts of
    // it entered so far; guarded by devicesMutex.
    std::vector<std::string> walkedFolders;

    // A folder on a mount other than its parent's: a mount of this file system whose
    // folder nests with one already walked shows files the walk reads anyway (a bind
    // mount below the start, or one of a folder above it). Other file systems are left to
    // the device rule.
    bool entersMount(std::uint64_t mountId) {
        auto shown = fileSystem.shownFolder(mountId);
        if (!shown) return true;
        std::lock_guard lock(devicesMutex);
        for (const auto& walked : walkedFolders)
            if (RootFileSystem::nested(*shown, walked)) return false;
        walkedFolders.push_back(*shown);
        return true;
    }

    std::mutex mutex;
    std::condition_variable wake;
    std::vector<Folder> folders;  // guarded by mutex
    unsigned busy = 0;                 // workers reading a folder; guarded by mutex

    bool olderThanBound(const struct statx& info) const { return info.stx_mtime.tv_sec < boundSeconds; }
};

// The kernel's directory record, read with getdents64 into the worker's own buffer:
// no DIR object (and its 32 KiB allocation) per folder.
struct LinuxDirent64 {
    ino64_t d_ino;
    off64_t d_off;
    unsigned short d_reclen;
    unsigned char d_type;
    char d_name[];
};

void readFolder(Walk& walk, const Folder& folder, std::vector<char>& buffer, std::vector<Folder>& subfolders,
                std::vector<FoundFile>& found) {
    int fd = ::open(folder.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return;
    std::string path = folder.path;
    if (path.back() != '/') path.push_back('/');
    const std::size_t base = path.size();
    while (!walk.stop.load(std::memory_order_relaxed)) {
        long bytes = ::syscall(SYS_getdents64, fd, buffer.data(), buffer.size());
        if (bytes <= 0) break;
        for (long offset = 0; offset < bytes;) {
            auto* entry = reinterpret_cast<LinuxDirent64*>(buffer.data() + offset);
            offset += entry->d_reclen;
            if (walk.stop.load(std::memory_order_relaxed)) break;
            const char* name = entry->d_name;
            if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
            unsigned char type = entry->d_type;
            if (type != DT_DIR && type != DT_REG && type != DT_UNKNOWN) continue;
            struct statx info{};
            if (::statx(fd, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, kEntryFields, &info) != 0) continue;
            if (S_ISDIR(info.stx_mode)) {
                const dev_t device = makedev(info.stx_dev_major, info.stx_dev_minor);
                const std::uint64_t mountId = (info.stx_mask & STATX_MNT_ID) ? info.stx_mnt_id : 0;
                if (mountId && folder.mountId && mountId != folder.mountId && !walk.entersMount(mountId)) continue;
                if (device != folder.device && device != walk.device && !walk.entersDevice(fd, name, device))
                    continue;
                path.resize(base);
                path.append(name);
                subfolders.push_back({path, device, mountId});
            } else if (S_ISREG(info.stx_mode)) {
                if (static_cast<std::int64_t>(info.stx_size) <= walk.query.minimumSize || !walk.olderThanBound(info))
                    continue;
                path.resize(base);
                path.append(name);
                found.push_back({path, countedSize(info)});
            }
        }
    }
    ::close(fd);
}

void work(Walk& walk, std::vector<FoundFile>& found) {
    std::vector<Folder> subfolders;
    std::vector<char> buffer(64 * 1024);
    Folder folder;
    std::unique_lock lock(walk.mutex);
    while (true) {
        if (walk.stop.load()) break;
        if (walk.folders.empty()) {
            if (walk.busy == 0) break;
            // Polled, so that a stop from outside wakes idle workers too.
            walk.wake.wait_for(lock, std::chrono::milliseconds(20));
            continue;
        }
        folder = std::move(walk.folders.back());
        walk.folders.pop_back();
        ++walk.busy;
        lock.unlock();
        subfolders.clear();
        readFolder(walk, folder, buffer, subfolders, found);
        lock.lock();
        --walk.busy;
        for (auto& sub : subfolders) walk.folders.push_back(std::move(sub));
        if (!subfolders.empty() || walk.busy == 0) walk.wake.notify_all();
    }
    walk.wake.notify_all();
}

}  // namespace

ParallelFileSearch::ParallelFileSearch(unsigned threads) : threads_(threads) {
    if (threads_ == 0) threads_ = std::clamp(std::thread::hardware_concurrency(), 2u, 16u);
}

FileSearchResult ParallelFileSearch::search(const FileSearchQuery& query, const std::atomic<bool>& stop) {
    FileSearchResult result;
    struct stat rootInfo{};
    if (::stat(query.root.c_str(), &rootInfo) != 0 || !S_ISDIR(rootInfo.st_mode) ||
        ::access(query.root.c_str(), R_OK | X_OK) != 0)
        return result;
    auto bound = std::chrono::duration_cast<std::chrono::seconds>(query.modifiedBefore.time_since_epoch()).count();
    RootFileSystem fileSystem;
    std::vector<std::string> walkedFolders;
    const auto rootMount = mountIdOf(AT_FDCWD, query.root.c_str());
    if (rootMount) {
        fileSystem = RootFileSystem(volumes::parseMountInfo(procfs::readWhole("/proc/self/mountinfo")), *rootMount);
        if (char* real = ::realpath(query.root.c_str(), nullptr)) {
            if (auto folder = fileSystem.folderAt(real)) walkedFolders.push_back(*folder);
            std::free(real);
        }
    }
    Walk walk{query, stop, rootInfo.st_dev, static_cast<std::int64_t>(bound), std::move(fileSystem), {}, {},
              std::move(walkedFolders), {}, {}, {{query.root, rootInfo.st_dev, rootMount.value_or(0)}}, 0};
    std::vector<std::vector<FoundFile>> perThread(threads_);
    std::vector<std::thread> workers;
    workers.reserve(threads_);
    for (unsigned i = 0; i < threads_; ++i) workers.emplace_back([&walk, &perThread, i] { work(walk, perThread[i]); });
    for (auto& worker : workers) worker.join();
    if (stop.load()) {
        result.status = FileSearchResult::Status::stopped;
        return result;
    }
    std::size_t count = 0;
    for (const auto& part : perThread) count += part.size();
    result.files.reserve(count);
    for (auto& part : perThread) std::move(part.begin(), part.end(), std::back_inserter(result.files));
    result.status = FileSearchResult::Status::finished;
    return result;
}

}  // namespace files
