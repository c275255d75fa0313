#pragma once

#include <string>

#include "platform/files/FolderChain.h"

namespace FileManager {

// The program's folders, in the order start-up makes them.
enum class AppFolder { brandRoot, tmp, statisticsRoot, icons, base };

std::string pathOf(AppFolder folder);

// Opens the folder, making it and the folders above it when absent, owner-only (700) from
// the moment each exists. The data base and the group container are taken as the
// environment names them; the folders the program puts below them are never reached
// through a link.
files::FolderChain openAppFolder(AppFolder folder);

// Makes the data folder with "tmp", the statistics folders of the group container, and
// copies the default settings file in when it is missing; the five folders get 700 and
// the settings file 600 again at every start, whatever was made of them since. Failures
// are printed and passed over.
void createAppFolders();

}  // namespace FileManager
