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

}  // namespace

namespace Resources {

std::string folder() {
    if (const char* env = std::getenv("ORVELIN_RESOURCES"); env && *env) return env;
    std::string local = executableFolder() + "/resources";
    if (QFileInfo(QString::fromStdString(local)).isDir()) return local;
    return ORVELIN_INSTALL_RESOURCES;
}

std::optional<std::string> path(const std::string& name, const std::string& type) {
    std::string file = folder() + "/" + name + (type.empty() ? "" : "." + type);
    if (QFileInfo(QString::fromStdString(file)).isFile()) return file;
    return std::nullopt;
}

std::string helperFolder() {
    if (const char* env = std::getenv("ORVELIN_HELPERS"); env && *env) return env;
    std::string local = executableFolder();
    if (QFileInfo(QString::fromStdString(local + "/resources")).isDir()) return local;
    return ORVELIN_LIBEXEC_DIR;
}

}  // namespace Resources
