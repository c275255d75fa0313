#pragma once

#include <string>

// Folder locations, computed anew at every call; each ends without a slash.
//
// On Linux the shared base "/Users/Shared" becomes the user's data home
// ($XDG_DATA_HOME, else ~/.local/share), and the application-group container a folder
// of that name in the data home. ORVELIN_DATA_BASE and ORVELIN_GROUP_CONTAINER move
// them (tests and CI never touch a real home).
namespace FolderPaths {

inline constexpr const char* kAppGroup = "group.com.orvelin.brq.nvo";

std::string brandRoot();
std::string tmp();
std::string groupContainer();
std::string statisticsRoot();
std::string icons();
std::string base();

std::string configFile();       // brandRoot + config.plist
std::string configShareFile();  // group container + config_share.plist

}  // namespace FolderPaths
