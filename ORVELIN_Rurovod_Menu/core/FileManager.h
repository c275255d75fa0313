#pragma once

#include <string>

#include "platform/files/FolderChain.h"

namespace FileManager {

// The program's folders, in the order start-up makes them.
enum class AppFolder { brandRoot, tmp, statisticsRoot, icons, base };

std::string pathOf(AppFolder folder);

// Opens the folder, making it and the folders above it when absent. The data base and the
// group container are taken as the environment names them; the folders the program puts
// below them are never reached through a link, and only the ones made here get their mode.
files::FolderChain openAppFolder(AppFolder folder);

// Makes the data folder with "tmp", the statistics folders of the group container, and
// copies the default settings file in when it is missing. Failures are printed and
// passed over.
void createAppFolders();

}  // namespace FileManager
