/*
 * Uses HOME when it is set and not empty. Otherwise it uses the real user's password entry,
 * retrying with a larger buffer when the buffer is too small.
 */
#include "platform/files/HomeFolder.h"

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace files {

std::string homeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    // On ERANGE the buffer doubles, for example from 16384 to 32768, stopping once it reaches 1
    // MiB.
    while (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE && buffer.size() < (1u << 20))
        buffer.resize(buffer.size() * 2);
    if (!found || !found->pw_dir || found->pw_dir[0] != '/') return {};
    return found->pw_dir;
}

}  // namespace files
