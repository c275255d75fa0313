#include "platform/files/XdgFolders.h"

#include <cstdlib>
#include <string_view>

#include "platform/files/HomeFolder.h"

namespace xdg {

namespace {

std::optional<std::string> absolute(const char* name) {
    const char* value = std::getenv(name);
    if (!value || value[0] != '/') return std::nullopt;
    return std::string(value);
}

}  // namespace

std::string dataHome() {
    if (std::optional<std::string> set = absolute("XDG_DATA_HOME")) return *set;
    std::string home = files::homeFolder();
    return home.empty() ? std::string() : home + "/.local/share";
}

std::vector<std::string> dataDirs() {
    std::vector<std::string> folders;
    const char* value = std::getenv("XDG_DATA_DIRS");
    std::string_view list = value ? value : "";
    std::size_t start = 0;
    while (start < list.size()) {
        std::size_t end = std::min(list.find(':', start), list.size());
        std::string_view folder = list.substr(start, end - start);
        start = end + 1;
        if (!folder.empty() && folder.front() == '/') folders.emplace_back(folder);
    }
    // A list with no absolute folder in it counts as unset too.
    if (folders.empty()) folders = {"/usr/local/share", "/usr/share"};
    return folders;
}

std::optional<std::string> runtimeDir() { return absolute("XDG_RUNTIME_DIR"); }

}  // namespace xdg
