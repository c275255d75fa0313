/*
 * Writes to a hidden temporary file next to the target, then puts it in place by rename or link.
 * On any failure the temporary file is removed and the function returns false.
 */
#include "platform/files/AtomicFile.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files {

bool writeFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes, unsigned mode, bool replaceExisting) {
    std::string folder = ".";
    std::string base = path;
    if (auto slash = path.rfind('/'); slash != std::string::npos) {
        folder = slash == 0 ? "/" : path.substr(0, slash);
        base = path.substr(slash + 1);
    }
    // For "/a/b.cfg" this gives "/a/.b.cfg.XXXXXX", and for "b.cfg" it gives "./.b.cfg.XXXXXX".
    // Keeping the file in the same folder keeps the rename on one file system.
    std::string temp = folder + "/." + base + ".XXXXXX";
    // mkstemp replaces the Xs in place, so it needs a writable, NUL-terminated copy.
    std::vector<char> templ(temp.begin(), temp.end());
    templ.push_back('\0');
    int fd = ::mkstemp(templ.data());
    if (fd < 0) return false;
    std::string tempPath(templ.data());
    bool ok = ::fchmod(fd, mode) == 0;
    std::size_t written = 0;
    while (ok && written < bytes.size()) {
        // A short write resumes from the first unwritten byte.
        ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        written += static_cast<std::size_t>(n);
    }
    if (ok) ok = ::fsync(fd) == 0;
    // A failed close also counts as a failed write.
    if (::close(fd) != 0) ok = false;
    if (ok) {
        if (replaceExisting) {
            ok = ::rename(tempPath.c_str(), path.c_str()) == 0;
        } else {
            // link() fails when the target exists, so an existing file is never replaced.
            ok = ::link(tempPath.c_str(), path.c_str()) == 0;
            ::unlink(tempPath.c_str());
            // The temporary name is removed either way; on success the content stays under the
            // target's name.
            return ok;
        }
    }
    if (!ok) ::unlink(tempPath.c_str());
    return ok;
}

}  // namespace files
