#pragma once

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace testsupport {

enum class Blocks { allocated, sparse };

// Makes a file of the given size whose content was last modified the given number of
// days ago. Allocated: it takes its size on disk, as a written file does (the blocks are
// reserved without writing them, so big trees stay cheap); sparse: it takes none.
inline void makeFile(const std::string& path, long long size, int ageDays, Blocks blocks = Blocks::allocated) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return;
    const bool made = blocks == Blocks::allocated && size > 0 ? ::fallocate(fd, 0, 0, size) == 0
                                                              : ::ftruncate(fd, size) == 0;
    if (!made) {
        ::close(fd);
        return;
    }
    auto when = std::chrono::system_clock::now() - std::chrono::hours(24) * ageDays;
    auto seconds = std::chrono::duration_cast<std::chrono::seconds>(when.time_since_epoch()).count();
    struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ::futimens(fd, times);
    ::close(fd);
}

}  // namespace testsupport
