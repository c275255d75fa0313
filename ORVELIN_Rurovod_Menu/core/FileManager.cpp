/*
 * Maps each of the program's five folders to its path and to a folder chain, making missing
 * folders owner-only. At start-up it creates every folder and sets 700 on it again. It then either
 * sets mode 600 again on the existing settings file, or copies the default one in from the
 * resources. Each step that fails prints one line and the run goes on.
 */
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
// The settings file's mode: read and write for the owner only.
constexpr mode_t kFileMode = 0600;

}  // namespace

namespace FileManager {

// Gives only the textual path, used here for messages. A value outside the enumeration gives an
// empty string.
std::string pathOf(AppFolder folder) {
    switch (folder) {
        case AppFolder::brandRoot: return FolderPaths::brandRoot();
        case AppFolder::tmp: return FolderPaths::tmp();
        case AppFolder::statisticsRoot: return FolderPaths::statisticsRoot();
        case AppFolder::icons: return FolderPaths::icons();
        case AppFolder::base: return FolderPaths::base();
    }
    return {};
}

// Each chain starts at a base the environment names. tmp is opened below brandRoot, and icons and
// base below the group container through "Statistics". A value outside the enumeration returns a
// default-constructed chain.
files::FolderChain openAppFolder(AppFolder folder) {
    switch (folder) {
        case AppFolder::brandRoot: return files::openFolderChain(FolderPaths::brandRoot(), {}, kFolderMode);
        case AppFolder::tmp: return files::openFolderChain(FolderPaths::brandRoot(), {"tmp"}, kFolderMode);
        case AppFolder::statisticsRoot:
            return files::openFolderChain(FolderPaths::groupContainer(), {"Statistics"}, kFolderMode);
        case AppFolder::icons:
            return files::openFolderChain(FolderPaths::groupContainer(), {"Statistics", "Icons"}, kFolderMode);
        case AppFolder::base:
            return files::openFolderChain(FolderPaths::groupContainer(), {"Statistics", "Base"}, kFolderMode);
    }
    return {};
}

void createAppFolders() {
    for (auto folder : {AppFolder::brandRoot, AppFolder::tmp, AppFolder::statisticsRoot, AppFolder::icons,
                        AppFolder::base}) {
        auto chain = openAppFolder(folder);
        // Made owner-only; one loosened since is tightened again at every start.
        if (chain.ok() && ::fchmod(chain.fd, kFolderMode) == 0) continue;
        // If the chain opened, the failure was fchmod's and errno tells why; otherwise the chain
        // carries its own error text.
        const std::string error = chain.ok() ? std::strerror(errno) : chain.error;
        debugPrint("Create folder " + pathOf(folder) + " completion with error: " + error);
    }

    std::string target = FolderPaths::configFile();
    struct stat st {};
    // lstat counts a link standing at that name as an existing file, so nothing is copied over it.
    if (::lstat(target.c_str(), &st) == 0) {
        // Never overwritten, only its mode set again.
        auto root = openAppFolder(AppFolder::brandRoot);
        if (root.ok() && !files::setFileMode(root.fd, "config.plist", kFileMode))
            debugPrint("Set mode of " + target + " completion with error: " + std::strerror(errno));
        return;
    }
    auto source = Resources::path("config", "plist");
    if (!source) {
        debugPrint("Create config file completion with error: The resource config.plist could not be found.");
        return;
    }
    // The resource is read with a cap of 4 MiB.
    auto bytes = files::readRegularFile(*source, 4 * 1024 * 1024);
    if (!bytes) {
        debugPrint("Create config file completion with error: The resource config.plist could not be read.");
        return;
    }
    // With replaceExisting false, a file that appeared at the target since the lstat is not to be
    // replaced.
    if (!files::writeFileAtomically(target, *bytes, kFileMode, /*replaceExisting=*/false)) {
        debugPrint(std::string("Create config file completion with error: ") + std::strerror(errno));
    }
}

}  // namespace FileManager
