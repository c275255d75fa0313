#include "core/Resources.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files/RegularFile.h"

namespace {

// Bytes throughout: the program may be installed below a folder whose name is not UTF-8.
std::string executableFolder() {
    char buffer[4096];
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return ".";
    std::string path(buffer, static_cast<std::size_t>(n));
    auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool isDirectory(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The build tree keeps the resources in a folder "resources" beside the executable.
bool inBuildTree(const std::string& executableFolder) { return isDirectory(executableFolder + "/resources"); }

// The "../" steps stay in the path: the kernel resolves them, and the bytes stay as given.
std::string installed(const std::string& executableFolder, const char* fromBin) {
    return executableFolder + "/" + fromBin;
}

}  // namespace

namespace Resources {

std::string folder() {
    if (const char* env = std::getenv("ORVELIN_RESOURCES"); env && *env) return env;
    std::string here = executableFolder();
    if (inBuildTree(here)) return here + "/resources";
    return installed(here, ORVELIN_RESOURCES_FROM_BIN);
}

std::optional<std::string> path(const std::string& name, const std::string& type) {
    std::string file = folder() + "/" + name + (type.empty() ? "" : "." + type);
    struct stat st {};
    if (::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return file;
    return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> contents(const std::string& name, const std::string& type) {
    auto file = path(name, type);
    if (!file) return std::nullopt;
    return files::readRegularFile(*file, 16 << 20, files::Links::follow);
}

}  // namespace Resources
