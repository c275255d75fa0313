#include "platform/procfs/ProcessExecutable.h"

#include <unistd.h>

#include "platform/strings/Strings.h"

namespace procfs {

std::optional<std::string> executableOfProcess(std::uint32_t pid) {
    if (pid == 0) return std::nullopt;
    char buffer[4096];
    std::string link = "/proc/" + std::to_string(pid) + "/exe";
    ssize_t n = ::readlink(link.c_str(), buffer, sizeof buffer);
    if (n <= 0 || static_cast<std::size_t>(n) == sizeof buffer) return std::nullopt;
    std::string path(buffer, static_cast<std::size_t>(n));
    const std::string deleted = " (deleted)";
    if (path.size() > deleted.size() && path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0)
        path.resize(path.size() - deleted.size());
    return path;
}

std::optional<std::string> executableNameOfProcess(std::uint32_t pid) {
    auto path = executableOfProcess(pid);
    if (!path) return std::nullopt;
    return std::string(strings::lastPathComponent(*path));
}

}  // namespace procfs
