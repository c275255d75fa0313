#include "core/Resources.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdlib>
#include <unistd.h>

namespace {

std::string executableFolder() {
    char buffer[4096];
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return ".";
    buffer[n] = '\0';
    return QFileInfo(QString::fromLocal8Bit(buffer)).absolutePath().toStdString();
}

// The build tree keeps the resources in a folder "resources" beside the executable.
bool inBuildTree(const std::string& executableFolder) {
    return QFileInfo(QString::fromStdString(executableFolder + "/resources")).isDir();
}

std::string installed(const std::string& executableFolder, const char* fromBin) {
    return QDir::cleanPath(QString::fromStdString(executableFolder) + "/" + fromBin).toStdString();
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
    if (QFileInfo(QString::fromStdString(file)).isFile()) return file;
    return std::nullopt;
}

std::string helperFolder() {
    if (const char* env = std::getenv("ORVELIN_HELPERS"); env && *env) return env;
    std::string here = executableFolder();
    if (inBuildTree(here)) return here;
    return installed(here, ORVELIN_HELPERS_FROM_BIN);
}

}  // namespace Resources
