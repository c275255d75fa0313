#include "core/FileManager.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "core/DebugPrint.h"
#include "core/FolderPaths.h"
#include "core/Resources.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/RegularFile.h"

namespace {

// Owner-only: these folders sit in the user's home, where write access for everybody
// would let another local user replace the settings file or plant links.
constexpr mode_t kFolderMode = 0700;
constexpr mode_t kFileMode = 0600;

// mkdir -p; an existing directory is no failure. Returns an error text or empty.
std::string makeDirectory(const std::string& path) {
    std::string partial;
    std::size_t start = 0;
    while (start <= path.size()) {
        auto slash = path.find('/', start);
        if (slash == std::string::npos) slash = path.size();
        partial = path.substr(0, slash);
        start = slash + 1;
        if (partial.empty()) continue;
        if (::mkdir(partial.c_str(), kFolderMode) != 0 && errno != EEXIST) return std::strerror(errno);
    }
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return std::strerror(errno);
    if (!S_ISDIR(st.st_mode)) return "The file exists and is not a folder.";
    return {};
}

}  // namespace

namespace FileManager {

void createAppFolders() {
    const std::string folders[] = {FolderPaths::brandRoot(), FolderPaths::tmp(), FolderPaths::statisticsRoot(),
                                   FolderPaths::icons(), FolderPaths::base()};
    for (const auto& folder : folders) {
        std::string error = makeDirectory(folder);
        if (error.empty() && ::chmod(folder.c_str(), kFolderMode) != 0) error = std::strerror(errno);
        if (!error.empty()) debugPrint("Create folder " + folder + " completion with error: " + error);
    }

    std::string target = FolderPaths::configFile();
    struct stat st {};
    if (::lstat(target.c_str(), &st) == 0) return;  // never overwritten
    auto source = Resources::path("config", "plist");
    if (!source) {
        debugPrint("Create config file completion with error: The resource config.plist could not be found.");
        return;
    }
    auto bytes = files::readRegularFile(*source, 4 * 1024 * 1024);
    if (!bytes) {
        debugPrint("Create config file completion with error: The resource config.plist could not be read.");
        return;
    }
    if (!files::writeFileAtomically(target, *bytes, kFileMode, /*replaceExisting=*/false)) {
        debugPrint(std::string("Create config file completion with error: ") + std::strerror(errno));
    }
}

}  // namespace FileManager
