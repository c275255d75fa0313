#include "platform/procfs/ProcFile.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "platform/files/RegularFile.h"

namespace procfs {

long readInto(const std::string& path, char* buffer, std::size_t size) {
    if (size == 0) return -1;
    // Non-blocking, in case a fixture or a replaced path is no kernel file.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return -1;
    std::size_t used = 0;
    while (used + 1 < size) {
        ssize_t n = ::read(fd, buffer + used, size - 1 - used);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        used += static_cast<std::size_t>(n);
    }
    ::close(fd);
    buffer[used] = '\0';
    return static_cast<long>(used);
}

std::optional<std::string> readAll(const std::string& path, std::size_t limit) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return std::nullopt;
    std::string text(std::min<std::size_t>(limit, 64 * 1024), '\0');
    std::size_t used = 0;
    bool whole = false;
    while (true) {
        if (used == text.size()) {
            if (text.size() >= limit) break;
            text.resize(std::min(limit, text.size() * 2));
        }
        ssize_t n = ::read(fd, text.data() + used, text.size() - used);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        if (n == 0) {
            whole = true;
            break;
        }
        used += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (!whole) return std::nullopt;
    text.resize(used);
    return text;
}

std::string readWhole(const std::string& path) {
    // Also files outside /proc and /sys (os-release is a link into /usr): read as any
    // outside file, bounded far above the largest mount table.
    auto bytes = files::readRegularFile(path, 16 << 20, files::Links::follow);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

}  // namespace procfs
