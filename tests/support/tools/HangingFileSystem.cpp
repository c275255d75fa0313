// A read-only FUSE file system that shows a source folder and holds every request, as a
// network mount whose server went away does, until a gate file appears (or, so that a
// fault never hangs a test run for ever, until a bound passes).
//
//   orvelin_hanging_fs SOURCE MOUNTPOINT GATE WHAT SECONDS
//
// WHAT is "all" (every request waits: a stat of the folder hangs) or "png" (only opening
// a .png file waits). Runs in the foreground until unmounted.
#define FUSE_USE_VERSION 31

#include <fuse.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

std::string source;
std::string gate;
bool holdAll = true;
std::chrono::steady_clock::time_point bound;

void waitAtGate(const char* path) {
    const std::string name(path);
    if (!holdAll && !(name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0)) return;
    struct stat st {};
    while (::stat(gate.c_str(), &st) != 0 && std::chrono::steady_clock::now() < bound)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

std::string real(const char* path) { return source + path; }

int getattrOp(const char* path, struct stat* st, fuse_file_info*) {
    if (holdAll) waitAtGate(path);
    return ::lstat(real(path).c_str(), st) == 0 ? 0 : -errno;
}

int readdirOp(const char* path, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info*, fuse_readdir_flags) {
    if (holdAll) waitAtGate(path);
    DIR* dir = ::opendir(real(path).c_str());
    if (!dir) return -errno;
    while (dirent* item = ::readdir(dir)) fill(buffer, item->d_name, nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
    ::closedir(dir);
    return 0;
}

int openOp(const char* path, fuse_file_info* info) {
    waitAtGate(path);
    if ((info->flags & O_ACCMODE) != O_RDONLY) return -EROFS;
    int fd = ::open(real(path).c_str(), O_RDONLY);
    if (fd < 0) return -errno;
    info->fh = static_cast<uint64_t>(fd);
    return 0;
}

int readOp(const char* path, char* buffer, size_t size, off_t offset, fuse_file_info* info) {
    if (holdAll) waitAtGate(path);
    ssize_t n = ::pread(static_cast<int>(info->fh), buffer, size, offset);
    return n < 0 ? -errno : static_cast<int>(n);
}

int releaseOp(const char*, fuse_file_info* info) {
    ::close(static_cast<int>(info->fh));
    return 0;
}

void* initOp(fuse_conn_info*, fuse_config* config) {
    // Nothing kept by the kernel: every look-up comes here, as on a mount that hangs.
    config->entry_timeout = 0;
    config->attr_timeout = 0;
    config->negative_timeout = 0;
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6) return 2;
    source = argv[1];
    gate = argv[3];
    holdAll = std::strcmp(argv[4], "all") == 0;
    bound = std::chrono::steady_clock::now() + std::chrono::seconds(std::atoi(argv[5]));
    fuse_operations operations{};
    operations.getattr = getattrOp;
    operations.readdir = readdirOp;
    operations.open = openOp;
    operations.read = readOp;
    operations.release = releaseOp;
    operations.init = initOp;
    // "png" answers everything else while an open waits, so it needs threads of its own: a
    // single thread held by one open would hold every request behind it, as "all" does.
    char* fuseArgs[] = {argv[0], const_cast<char*>("-f"), const_cast<char*>("-o"),
                        const_cast<char*>("ro,allow_other,default_permissions"), argv[2],
                        const_cast<char*>("-s")};
    return fuse_main(holdAll ? 6 : 5, fuseArgs, &operations, nullptr);
}
