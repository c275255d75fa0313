/*
 * Finds the handler of an x-scheme-handler type by reading key files under the XDG folders.
 * fromEnvironment gathers the folders from the environment. schemeHandler lists the mimeapps.list
 * candidates in precedence order and scans the applications folders once into a map from ID to
 * file. It then checks every list's [Default Applications], and after that walks lists and folders
 * together for [Added Associations], [Removed Associations] and MimeType= matches. Each file read
 * has a size cap, and the folder scan is bounded in count and depth.
 */
#include "platform/links/SchemeHandler.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string_view>

#include "platform/files/HomeFolder.h"
#include "platform/files/RegularFile.h"
#include "platform/strings/Strings.h"

namespace links {
namespace {

// A list or an entry is a few kilobytes; a folder of entries a few thousand files.
constexpr std::size_t kMaxFileBytes = 256 * 1024;
// The walk stops after 20000 entries in total across all folders, not per folder; directories at
// depth 4 are listed but not entered.
constexpr std::size_t kMaxEntries = 20000;
constexpr int kMaxDepth = 4;

// Always gives at least one part: empty text gives one empty part, and "a::b" gives "a", "", "b";
// the views point into text.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

// A value not starting with '/' counts as unset, e.g. XDG_CONFIG_HOME=config gives the fallback.
std::string absoluteOr(const char* name, const std::string& fallback) {
    const char* value = std::getenv(name);
    return value && value[0] == '/' ? std::string(value) : fallback;
}

// Relative and empty parts are dropped, and the fallback is used only if none remain, e.g.
// "rel:/opt/share" gives just /opt/share.
std::vector<std::string> absoluteListOr(const char* name, const std::vector<std::string>& fallback) {
    const char* value = std::getenv(name);
    std::vector<std::string> folders;
    if (value) {
        for (auto part : split(value, ':'))
            if (!part.empty() && part[0] == '/') folders.emplace_back(part);
    }
    return folders.empty() ? fallback : folders;
}

// Lowers ASCII letters only; every other byte, UTF-8 included, passes unchanged whatever the
// locale.
std::string lowered(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; });
    return out;
}

// The groups of a key file: group -> key -> value, the first of a repeated key kept.
using KeyFile = std::map<std::string, std::map<std::string, std::string>, std::less<>>;

// nullopt only when the file can't be read; a readable file with nothing valid gives an empty map.
// Lines before the first group header, lines without '=' and lines starting with '=' are skipped.
std::optional<KeyFile> readKeyFile(const std::string& path) {
    auto bytes = files::readRegularFile(path, kMaxFileBytes, files::Links::follow);
    if (!bytes) return std::nullopt;
    KeyFile groups;
    std::map<std::string, std::string>* group = nullptr;
    std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    for (auto raw : split(text, '\n')) {
        auto line = strings::trimmed(raw);
        if (line.empty() || line[0] == '#') continue;
        if (line.front() == '[' && line.back() == ']') {
            // A repeated group header reopens the same map, so its keys merge with the earlier
            // section's.
            group = &groups[std::string(line.substr(1, line.size() - 2))];
            continue;
        }
        auto eq = line.find('=');
        if (!group || eq == std::string_view::npos || eq == 0) continue;
        group->emplace(std::string(strings::trimmed(line.substr(0, eq))), std::string(strings::trimmed(line.substr(eq + 1))));
    }
    return groups;
}

// Splits on ';', trims and drops empty items: "a.desktop; ;b.desktop;" gives a.desktop and
// b.desktop. A missing group or key gives an empty list.
std::vector<std::string> listValue(const KeyFile& file, std::string_view group, const std::string& key) {
    std::vector<std::string> values;
    auto g = file.find(group);
    if (g == file.end()) return values;
    auto k = g->second.find(key);
    if (k == g->second.end()) return values;
    for (auto part : split(k->second, ';')) {
        auto value = strings::trimmed(part);
        if (!value.empty()) values.emplace_back(value);
    }
    return values;
}

// The installed desktop entries: ID -> file, the first folder's where several have one.
struct Installed {
    struct Entry {
        std::string path;
        std::size_t folder;  // index into the data folders, by precedence
    };
    std::map<std::string, Entry> entries;
};

Installed installedEntries(const std::vector<std::string>& applicationFolders) {
    namespace fs = std::filesystem;
    Installed installed;
    std::size_t seen = 0;
    // Folders are walked in precedence order and emplace keeps the first ID, so a data-home entry
    // hides one with the same ID in a later folder.
    for (std::size_t index = 0; index < applicationFolders.size(); ++index) {
        std::error_code error;
        fs::recursive_directory_iterator it(applicationFolders[index], fs::directory_options::skip_permission_denied,
                                            error);
        // An error opening or stepping ends only this folder's walk; the next folder is still
        // tried.
        for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
            // Every entry counts toward the limit, directories and non-desktop files too.
            if (++seen > kMaxEntries) return installed;
            if (it.depth() >= kMaxDepth) it.disable_recursion_pending();
            const fs::path& path = it->path();
            if (path.extension() != ".desktop") continue;
            // The ID is the path below the folder with '/' as '-'.
            std::string id = path.lexically_relative(applicationFolders[index]).string();
            std::replace(id.begin(), id.end(), '/', '-');
            installed.entries.emplace(id, Installed::Entry{path.string(), index});
        }
    }
    return installed;
}

// An entry that can be started: an application, not hidden, with a command.
std::optional<KeyFile> usableEntry(const Installed& installed, const std::string& id) {
    auto found = installed.entries.find(id);
    if (found == installed.entries.end()) return std::nullopt;
    auto entry = readKeyFile(found->second.path);
    if (!entry) return std::nullopt;
    auto group = entry->find(std::string_view("Desktop Entry"));
    if (group == entry->end()) return std::nullopt;
    auto value = [&](const char* key) {
        auto k = group->second.find(key);
        return k == group->second.end() ? std::string() : k->second;
    };
    // Only the exact text "true" hides an entry, and Type must be exactly "Application".
    if (value("Type") != "Application" || value("Hidden") == "true" || value("Exec").empty()) return std::nullopt;
    return entry;
}

}  // namespace

// Defaults under the home folder are built here; without a home, configHome and dataHome stay
// empty and schemeHandler leaves them out.
XdgFolders XdgFolders::fromEnvironment() {
    const std::string home = files::homeFolder();
    XdgFolders folders;
    folders.configHome = absoluteOr("XDG_CONFIG_HOME", home.empty() ? "" : home + "/.config");
    folders.configDirs = absoluteListOr("XDG_CONFIG_DIRS", {"/etc/xdg"});
    folders.dataHome = absoluteOr("XDG_DATA_HOME", home.empty() ? "" : home + "/.local/share");
    folders.dataDirs = absoluteListOr("XDG_DATA_DIRS", {"/usr/local/share", "/usr/share"});
    if (const char* current = std::getenv("XDG_CURRENT_DESKTOP")) {
        for (auto name : split(current, ':'))
            if (!name.empty()) folders.desktops.push_back(lowered(name));
    }
    return folders;
}

std::optional<std::string> schemeHandler(const std::string& scheme, const XdgFolders& folders) {
    // The scheme is lowered, so "HTTPS" looks up x-scheme-handler/https.
    const std::string type = "x-scheme-handler/" + lowered(scheme);

    // The data folders' applications, by precedence; the list files come first from the
    // configuration folders, then from those applications folders.
    std::vector<std::string> applicationFolders;
    if (!folders.dataHome.empty()) applicationFolders.push_back(folders.dataHome + "/applications");
    for (const auto& dir : folders.dataDirs) applicationFolders.push_back(dir + "/applications");
    struct ListFolder {
        std::string path;
        std::optional<std::size_t> applications;  // its index among applicationFolders
    };
    std::vector<ListFolder> listFolders;
    if (!folders.configHome.empty()) listFolders.push_back({folders.configHome, std::nullopt});
    for (const auto& dir : folders.configDirs) listFolders.push_back({dir, std::nullopt});
    // Each applications folder is also a list folder, tagged with its index so the association
    // walk knows which folders' entries come before its lists.
    for (std::size_t i = 0; i < applicationFolders.size(); ++i) listFolders.push_back({applicationFolders[i], i});

    struct List {
        KeyFile file;
        std::optional<std::size_t> applications;
    };
    std::vector<List> lists;
    for (const auto& folder : listFolders) {
        std::vector<std::string> names;
        // Desktop-specific lists come before the generic one: XDG_CURRENT_DESKTOP=KDE:GNOME gives
        // kde-mimeapps.list, gnome-mimeapps.list, then mimeapps.list.
        for (const auto& desktop : folders.desktops) names.push_back(desktop + "-mimeapps.list");
        names.push_back("mimeapps.list");
        // Older desktops wrote their defaults there, and xdg-mime still reads them.
        if (folder.applications) names.push_back("defaults.list");
        for (const auto& name : names)
            if (auto file = readKeyFile(folder.path + "/" + name)) lists.push_back({std::move(*file), folder.applications});
    }

    // Scanned once here; every later check looks IDs up in this map.
    const Installed installed = installedEntries(applicationFolders);
    for (const auto& list : lists) {
        // Defaults come before any association: across all lists in order, the first listed ID
        // that is installed and usable wins.
        for (const auto& id : listValue(list.file, "Default Applications", type))
            if (usableEntry(installed, id)) return id;
    }

    // Associations in order of precedence; a removal holds for its own folder and those
    // after it.
    std::set<std::string> removed;
    // Checks one folder's entries in ID order (the map is sorted), skipping IDs removed so far;
    // each MimeType= item is lowered before it is compared.
    auto fromEntriesOf = [&](std::size_t folder) -> std::optional<std::string> {
        for (const auto& [id, entry] : installed.entries) {
            if (entry.folder != folder || removed.count(id)) continue;
            auto file = usableEntry(installed, id);
            if (!file) continue;
            auto types = listValue(*file, "Desktop Entry", "MimeType");
            if (std::any_of(types.begin(), types.end(), [&](const std::string& t) { return lowered(t) == type; })) return id;
        }
        return std::nullopt;
    };
    // Counts the folders whose entries have been checked. Each folder's entries are checked once,
    // after that folder's own list files and before the next folder's.
    std::size_t entriesDone = 0;
    for (const auto& list : lists) {
        // Entries of the folders before this list's come first.
        for (; list.applications && entriesDone < *list.applications; ++entriesDone)
            if (auto id = fromEntriesOf(entriesDone)) return id;
        // Removals are taken before this list's additions, so a list that both adds and removes an
        // ID drops it; they also hold for all later lists and folders.
        for (const auto& id : listValue(list.file, "Removed Associations", type)) removed.insert(id);
        for (const auto& id : listValue(list.file, "Added Associations", type))
            if (!removed.count(id) && usableEntry(installed, id)) return id;
    }
    // Folders not yet checked, or all of them when no list file was read, are checked at the end.
    for (; entriesDone < applicationFolders.size(); ++entriesDone)
        if (auto id = fromEntriesOf(entriesDone)) return id;
    return std::nullopt;
}

}  // namespace links
