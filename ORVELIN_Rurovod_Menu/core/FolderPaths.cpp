#include "core/FolderPaths.h"

#include <QStandardPaths>
#include <cstdlib>

#include "platform/files/HomeFolder.h"
#include "platform/files/XdgFolders.h"

namespace {

std::string envOr(const char* name, const std::string& fallback) {
    const char* value = std::getenv(name);
    return value && *value ? std::string(value) : fallback;
}

// Without any home the folders go where nothing can be made (the home of accounts that
// have none), so writes fail and say so instead of landing in a folder others share.
std::string homeFolder() {
    std::string home = files::homeFolder();
    return home.empty() ? "/nonexistent" : home;
}

std::string dataHome() {
    std::string folder = xdg::dataHome();
    return folder.empty() ? homeFolder() + "/.local/share" : folder;
}

std::string documentsFolder() {
    auto docs = QStandardPaths::standardLocations(QStandardPaths::DocumentsLocation);
    if (!docs.isEmpty()) return docs.first().toStdString();
    return homeFolder() + "/Documents";
}

}  // namespace

namespace FolderPaths {

std::string brandRoot() {
    // Any value of the sandbox variable, even an empty one, moves the data folder.
    if (std::getenv("APP_SANDBOX_CONTAINER_ID") != nullptr) return documentsFolder() + "/ORVELIN";
    return envOr("ORVELIN_DATA_BASE", dataHome()) + "/ORVELIN";
}

std::string tmp() { return brandRoot() + "/tmp"; }

std::string groupContainer() { return envOr("ORVELIN_GROUP_CONTAINER", dataHome() + "/" + kAppGroup); }

std::string statisticsRoot() { return groupContainer() + "/Statistics"; }

std::string icons() { return statisticsRoot() + "/Icons"; }

std::string base() { return statisticsRoot() + "/Base"; }

std::string configFile() { return brandRoot() + "/config.plist"; }

std::string configShareFile() { return groupContainer() + "/config_share.plist"; }

}  // namespace FolderPaths
