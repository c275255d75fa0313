#include "platform/files/InstanceLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace instancelock {

Outcome acquire(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return Outcome::unusable;
    // Owner-only also when it was loosened since it was made.
    ::fchmod(fd, 0600);
    int result;
    do {
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result == 0) return Outcome::held;  // the descriptor stays open for the whole run
    int error = errno;
    ::close(fd);
    return error == EWOULDBLOCK ? Outcome::taken : Outcome::unusable;
}

}  // namespace instancelock
