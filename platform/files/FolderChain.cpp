#include "platform/files/FolderChain.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files {
namespace {

constexpr int kOpenFolder = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

std::string describe(int error) {
    // ENOTDIR and ELOOP are what O_NOFOLLOW | O_DIRECTORY give for a file or a link.
    if (error == ENOTDIR || error == ELOOP) return "The file exists and is not a folder.";
    return std::strerror(error);
}

// Opens name below parent, making it when absent; follow lets a link there be followed.
// Sets made when this call made it.
int openOrMake(int parent, const char* name, mode_t mode, bool follow, bool& made) {
    const int flags = follow ? kOpenFolder & ~O_NOFOLLOW : kOpenFolder;
    made = false;
    int fd = ::openat(parent, name, flags);
    if (fd >= 0 || errno != ENOENT) return fd;
    if (::mkdirat(parent, name, mode) != 0) {
        if (errno != EEXIST) return -1;
        // Someone made it meanwhile: take it as found.
        return ::openat(parent, name, flags);
    }
    // What was just made, never a link put there since: O_NOFOLLOW either way.
    fd = ::openat(parent, name, kOpenFolder);
    if (fd < 0) return -1;
    made = true;
    // mkdirat applies the umask.
    if (::fchmod(fd, mode) != 0) {
        int saved = errno;
        ::close(fd);
        errno = saved;
        return -1;
    }
    return fd;
}

}  // namespace

FolderChain::~FolderChain() {
    if (fd >= 0) ::close(fd);
}

FolderChain::FolderChain(FolderChain&& other) noexcept
    : fd(other.fd), failedPath(std::move(other.failedPath)), error(std::move(other.error)),
      made(std::move(other.made)) {
    other.fd = -1;
}

FolderChain openFolderChain(const std::string& start, const std::vector<std::string>& names, mode_t mode) {
    FolderChain chain;
    auto stop = [&](const std::string& path, int error) {
        if (chain.fd >= 0) ::close(chain.fd);
        chain.fd = -1;
        chain.failedPath = path;
        chain.error = describe(error);
        return std::move(chain);
    };
    const bool absolute = !start.empty() && start[0] == '/';
    chain.fd = ::open(absolute ? "/" : ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (chain.fd < 0) return stop(start, errno);
    // The start and its parents one component at a time, then the names below it.
    std::vector<std::pair<std::string, bool>> steps;
    for (std::size_t from = 0; from < start.size();) {
        std::size_t slash = start.find('/', from);
        if (slash == std::string::npos) slash = start.size();
        std::string part = start.substr(from, slash - from);
        from = slash + 1;
        if (!part.empty() && part != ".") steps.emplace_back(std::move(part), true);
    }
    for (const auto& name : names) steps.emplace_back(name, false);
    std::string path = absolute ? "" : ".";
    for (const auto& [name, follow] : steps) {
        path += "/" + name;
        bool made = false;
        int next = openOrMake(chain.fd, name.c_str(), mode, follow, made);
        if (next < 0) return stop(path, errno);
        if (made) chain.made.push_back(path);
        ::close(chain.fd);
        chain.fd = next;
    }
    return chain;
}

bool setFileMode(int folderFd, const std::string& name, mode_t mode) {
    int fd = ::openat(folderFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0;
    if (ok && !S_ISREG(st.st_mode)) {
        errno = EINVAL;
        ok = false;
    }
    if (ok && (st.st_mode & 07777) != mode) ok = ::fchmod(fd, mode) == 0;
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return ok;
}

}  // namespace files
