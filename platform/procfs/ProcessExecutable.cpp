/*
 * Finds the program file a process runs. It reads the /proc/<pid>/exe link first. When that link
 * is refused, it rebuilds the path from the process's command line, checked against its comm name,
 * and a PATH search. executableNameOfProcess keeps only the last path component.
 */
#include "platform/procfs/ProcessExecutable.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/procfs/ProcFile.h"
#include "platform/strings/Strings.h"

namespace procfs {

std::optional<std::string> executableOfProcess(std::uint32_t pid) {
    // Pid 0 is refused before any /proc lookup.
    if (pid == 0) return std::nullopt;
    char buffer[4096];
    std::string link = "/proc/" + std::to_string(pid) + "/exe";
    ssize_t n = ::readlink(link.c_str(), buffer, sizeof buffer);
    if (n < 0 && (errno == EACCES || errno == EPERM)) {
        const std::string folder = "/proc/" + std::to_string(pid);
        char cmdline[4096];
        char comm[64];
        long length = readInto(folder + "/cmdline", cmdline, sizeof cmdline);
        if (length <= 0 || readInto(folder + "/comm", comm, sizeof comm) <= 0) return std::nullopt;
        // The search uses this process's PATH, or /usr/bin:/bin when it is unset.
        const char* path = std::getenv("PATH");
        return executableOfCommandLine(std::string(cmdline, static_cast<std::size_t>(length)),
                                       std::string(strings::trimmed(comm)), path ? path : "/usr/bin:/bin");
    }
    // readlink does not zero-terminate and fills the whole buffer when a target is too long for
    // it, so a full buffer counts as cut.
    if (n <= 0 || static_cast<std::size_t>(n) == sizeof buffer) return std::nullopt;
    std::string path(buffer, static_cast<std::size_t>(n));
    const std::string deleted = " (deleted)";
    // The kernel adds " (deleted)" to the link of an unlinked program; it is removed here.
    if (path.size() > deleted.size() && path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0)
        path.resize(path.size() - deleted.size());
    return path;
}

std::optional<std::string> executableOfCommandLine(const std::string& cmdline, const std::string& comm,
                                                   const std::string& searchPath) {
    std::string first = cmdline.substr(0, cmdline.find('\0'));
    if (first.empty() || comm.empty()) return std::nullopt;
    auto name = strings::lastPathComponent(first);
    // A prefix match, as the kernel cuts comm to 15 bytes: a first word ending in
    // "long-program-name" matches comm "long-program-na".
    if (name.compare(0, comm.size(), comm) != 0) return std::nullopt;
    auto isProgram = [](const std::string& path) {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    };
    if (first.front() == '/') return isProgram(first) ? std::optional<std::string>(first) : std::nullopt;
    if (first.find('/') != std::string::npos) return std::nullopt;  // relative to a folder we do not know
    std::size_t start = 0;
    // The <= lets an empty last entry be visited; empty and relative entries are skipped. Example:
    // "python3" with "/usr/bin:/bin" tries /usr/bin/python3, then /bin/python3.
    while (start <= searchPath.size()) {
        auto end = searchPath.find(':', start);
        if (end == std::string::npos) end = searchPath.size();
        std::string folder = searchPath.substr(start, end - start);
        if (!folder.empty() && folder.front() == '/' && isProgram(folder + "/" + first)) return folder + "/" + first;
        start = end + 1;
    }
    return std::nullopt;
}

std::optional<std::string> executableNameOfProcess(std::uint32_t pid) {
    auto path = executableOfProcess(pid);
    if (!path) return std::nullopt;
    return std::string(strings::lastPathComponent(*path));
}

}  // namespace procfs
