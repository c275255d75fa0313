#pragma once

#include <map>
#include <string>
#include <vector>

// The program's localised texts. Each is looked up once, at its first use, and kept for
// the whole run; a key without entry shows as itself.
namespace Localized {

// Looks the key up in the table of the user's preferred language.
std::string make(const std::string& key);

// Parses a strings table ("key" = "value"; lines with C-style comments).
std::map<std::string, std::string> parseStringsTable(const std::string& text);
// The merged tables of the languages, best first.
std::map<std::string, std::string> loadTables(const std::vector<std::string>& languages);
// The languages to try, best first, ending with the development language "en".
std::vector<std::string> preferredLanguages();

const std::string& systemMonitoring();
const std::string& settings();
const std::string& quit();
const std::string& CPU();
const std::string& RAM();
const std::string& network();
const std::string& connectedDevices();
const std::string& noConnectedDevices();
const std::string& used();       // CPU details
const std::string& avaliable();  // CPU details
const std::string& user();
const std::string& system();
const std::string& ramUsed();
const std::string& ramAvaliable();
const std::string& appMemory();
const std::string& reservedMemory();
const std::string& compressedMemory();
const std::string& availableMemory();
const std::string& noData();  // the doughnuts have no no-data display
const std::string& diskUsed();       // internal disk details and connected-disk row
const std::string& diskAvaliable();  // internal disk details and connected-disk row
const std::string& scanning();
const std::string& showDetails();
const std::string& catApplications();
const std::string& catArchives();
const std::string& catDocuments();
const std::string& catImages();
const std::string& catMusic();
const std::string& catVideos();
const std::string& catOther();
const std::string& catAvailable();
const std::string& catUnknown();
const std::string& download();
const std::string& upload();
const std::string& GB();
const std::string& MB();
const std::string& sec();

}  // namespace Localized
