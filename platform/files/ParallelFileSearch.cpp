#include "platform/files/ParallelFileSearch.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <dirent.h>
#include <sys/syscall.h>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "platform/files/RootFileSystem.h"

namespace files {
namespace {

// The mount a path is on, or nothing on a kernel older than 5.8 (no mount ids).
std::optional<std::uint64_t> mountIdOf(int folderFd, const char* name) {
    struct statx info{};
    if (::statx(folderFd, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_MNT_ID, &info) != 0) return std::nullopt;
    if (!(info.stx_mask & STATX_MNT_ID)) return std::nullopt;
    return info.stx_mnt_id;
}

std::string readWhole(const char* path) {
    std::string text;
    int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return text;
    char buffer[16384];
    while (true) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return text;
}

// A folder to read, with its device number: inside a subvolume every folder has the
// subvolume's number, so only a change from the parent's is a boundary to judge.
struct Folder {
    std::string path;
    dev_t device = 0;
};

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

    std::mutex mutex;
    std::condition_variable wake;
    std::vector<Folder> folders;  // guarded by mutex
    unsigned busy = 0;                 // workers reading a folder; guarded by mutex

    bool olderThanBound(const struct stat& info) const {
        return info.st_mtim.tv_sec < boundSeconds;
    }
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
            struct stat info{};
            if (::fstatat(fd, name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
            if (S_ISDIR(info.st_mode)) {
                if (info.st_dev != folder.device && info.st_dev != walk.device &&
                    !walk.entersDevice(fd, name, info.st_dev))
                    continue;
                path.resize(base);
                path.append(name);
                subfolders.push_back({path, info.st_dev});
            } else if (S_ISREG(info.st_mode)) {
                if (info.st_size <= walk.query.minimumSize || !walk.olderThanBound(info)) continue;
                path.resize(base);
                path.append(name);
                found.push_back({path, static_cast<std::int64_t>(info.st_size)});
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
    if (auto rootMount = mountIdOf(AT_FDCWD, query.root.c_str()))
        fileSystem = RootFileSystem(volumes::parseMountInfo(readWhole("/proc/self/mountinfo")), *rootMount);
    Walk walk{query, stop, rootInfo.st_dev, static_cast<std::int64_t>(bound), std::move(fileSystem), {}, {}, {}, {},
              {{query.root, rootInfo.st_dev}}, 0};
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
