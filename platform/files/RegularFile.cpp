#include "platform/files/RegularFile.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace files {

namespace {

struct Descriptor {
    int fd = -1;
    explicit Descriptor(int f) : fd(f) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

}  // namespace

std::optional<std::vector<std::uint8_t>> readRegularFile(const std::string& path, std::size_t maxBytes,
                                                         Links links) {
    // A path-only descriptor opens nothing: no FIFO waits for a writer, no device driver
    // runs. With no-follow it names the link itself, which is then refused as not a file.
    const int pathFlags = O_PATH | O_CLOEXEC | (links == Links::refuse ? O_NOFOLLOW : 0);
    Descriptor located(::open(path.c_str(), pathFlags));
    if (located.fd < 0) return std::nullopt;
    struct stat st {};
    if (::fstat(located.fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0 ||
        static_cast<std::size_t>(st.st_size) > maxBytes)
        return std::nullopt;

    // Reopened through the descriptor, so what was checked is what is read even if the
    // path is replaced meanwhile; non-blocking all the same, in case it was swapped.
    const int readFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    Descriptor file(::open(("/proc/self/fd/" + std::to_string(located.fd)).c_str(), readFlags));
    if (file.fd < 0) file.fd = ::open(path.c_str(), readFlags | (links == Links::refuse ? O_NOFOLLOW : 0));
    if (file.fd < 0) return std::nullopt;
    struct stat opened {};
    if (::fstat(file.fd, &opened) != 0 || !S_ISREG(opened.st_mode) || !sameFile(st, opened)) return std::nullopt;

    std::vector<std::uint8_t> bytes;
    bytes.reserve(static_cast<std::size_t>(st.st_size));
    std::uint8_t buffer[16384];
    for (;;) {
        ssize_t n = ::read(file.fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (n == 0) break;
        bytes.insert(bytes.end(), buffer, buffer + n);
        // Kernel files report no size, and a file may grow while it is read.
        if (bytes.size() > maxBytes) return std::nullopt;
    }
    return bytes;
}

}  // namespace files
