#include "platform/plist/PropertyList.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plist {

namespace {
constexpr char kBinaryMagic[] = "bplist00";
constexpr std::size_t kMaxFileSize = 64 * 1024 * 1024;
}  // namespace

Node parse(const Bytes& bytes) {
    if (bytes.empty() || bytes.size() > UINT32_MAX) return Node();
    plist_t node = nullptr;
    const char* data = reinterpret_cast<const char*>(bytes.data());
    auto length = static_cast<uint32_t>(bytes.size());
    if (bytes.size() >= 8 && std::memcmp(data, kBinaryMagic, 8) == 0) {
        plist_from_bin(data, length, &node);
    } else {
        plist_from_xml(data, length, &node);
    }
    return Node(node);
}

std::optional<Bytes> readFile(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<std::size_t>(st.st_size) > kMaxFileSize) {
        ::close(fd);
        return std::nullopt;
    }
    Bytes bytes;
    bytes.reserve(static_cast<std::size_t>(st.st_size));
    std::uint8_t buffer[16384];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        bytes.insert(bytes.end(), buffer, buffer + n);
        if (bytes.size() > kMaxFileSize) {
            ::close(fd);
            return std::nullopt;
        }
    }
    ::close(fd);
    return bytes;
}

Node parseFile(const std::string& path) {
    auto bytes = readFile(path);
    if (!bytes) return Node();
    return parse(*bytes);
}

Bytes toXml(plist_t node) {
    char* out = nullptr;
    uint32_t length = 0;
    plist_to_xml(node, &out, &length);
    Bytes bytes;
    if (out) {
        bytes.assign(out, out + length);
        plist_to_xml_free(out);
    }
    return bytes;
}

Bytes toBinary(plist_t node) {
    char* out = nullptr;
    uint32_t length = 0;
    plist_to_bin(node, &out, &length);
    Bytes bytes;
    if (out) {
        bytes.assign(out, out + length);
        plist_to_bin_free(out);
    }
    return bytes;
}

bool writeFileAtomically(const std::string& path, const Bytes& bytes, unsigned mode, bool replaceExisting) {
    std::string folder = ".";
    std::string base = path;
    if (auto slash = path.rfind('/'); slash != std::string::npos) {
        folder = slash == 0 ? "/" : path.substr(0, slash);
        base = path.substr(slash + 1);
    }
    std::string temp = folder + "/." + base + ".XXXXXX";
    std::vector<char> templ(temp.begin(), temp.end());
    templ.push_back('\0');
    int fd = ::mkstemp(templ.data());
    if (fd < 0) return false;
    std::string tempPath(templ.data());
    bool ok = ::fchmod(fd, mode) == 0;
    std::size_t written = 0;
    while (ok && written < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        written += static_cast<std::size_t>(n);
    }
    if (ok) ok = ::fsync(fd) == 0;
    if (::close(fd) != 0) ok = false;
    if (ok) {
        if (replaceExisting) {
            ok = ::rename(tempPath.c_str(), path.c_str()) == 0;
        } else {
            // link() fails when the target exists, so an existing file is never replaced.
            ok = ::link(tempPath.c_str(), path.c_str()) == 0;
            ::unlink(tempPath.c_str());
            return ok;
        }
    }
    if (!ok) ::unlink(tempPath.c_str());
    return ok;
}

}  // namespace plist
