#pragma once

#include <string>

namespace FileManager {

// Makes the data folder with "tmp", the statistics folders of the group container, and
// copies the default settings file in when it is missing. Failures are printed and
// passed over.
void createAppFolders();

}  // namespace FileManager
