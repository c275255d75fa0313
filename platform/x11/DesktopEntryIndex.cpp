/*
 * Builds the list of launchable applications from the .desktop files of an ordered list of
 * folders, and matches windows to them. refresh stats each folder and rereads only those whose
 * device, inode or modification time changed, or that were read too soon after a change to trust
 * the time. read parses a folder's files in name order. merge then flattens all folders into
 * entries_, where the first folder wins for each file name. find and findByAppId search only the
 * merged entries_, with foldedNames_ kept at the same indexes for the name match, so new files are
 * seen only after a refresh.
 */
#include "platform/x11/DesktopEntryIndex.h"

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <set>
#include <string_view>
#include <sys/stat.h>

#include "platform/files/HomeFolder.h"
#include "platform/files/RegularFile.h"
#include "platform/strings/Strings.h"
#include "platform/x11/SandboxFolders.h"

namespace {

// Entries with every translation run to tens of kilobytes; beyond this is not an entry.
constexpr std::size_t kMaxEntryBytes = 1 << 20;
constexpr std::string_view kSuffix = ".desktop";

// An unset variable and an empty one both give the fallback.
std::string envOr(const char* name, const std::string& fallback) {
    const char* value = std::getenv(name);
    return value && *value ? std::string(value) : fallback;
}

// Lowers ASCII letters only; every other byte, including those of UTF-8 sequences, passes
// unchanged.
std::string folded(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Splits on spaces, tabs and double quotes and drops them, so `env "LANG=C" prog` gives env,
// LANG=C and prog, and a quoted path containing a space is cut at that space.
std::vector<std::string_view> words(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '"')) ++i;
        std::size_t start = i;
        while (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != '"') ++i;
        if (i > start) out.push_back(text.substr(start, i - start));
    }
    return out;
}

// The program of an Exec line: its first word, past "env" and VAR=value words.
std::string programOf(std::string_view exec) {
    bool afterEnv = false;
    for (auto word : words(exec)) {
        if (word == "env") {
            afterEnv = true;
            continue;
        }
        // After env, assignments and options are skipped, so "env -i LANG=C prog %U" gives prog.
        // Without a leading env, a first word containing '=' is returned as the program.
        if (afterEnv && (word.find('=') != std::string_view::npos || word.front() == '-')) continue;
        return std::string(word);
    }
    // An empty Exec, or one made only of separators, gives an empty program, which find passes
    // over.
    return {};
}

std::optional<DesktopEntryIndex::Entry> parse(const std::string& path) {
    // Links are followed and the size is capped at kMaxEntryBytes. A failed read yields no entry.
    auto bytes = files::readRegularFile(path, kMaxEntryBytes, files::Links::follow);
    if (!bytes) return std::nullopt;
    std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    bool inMain = false;
    DesktopEntryIndex::Entry entry;
    entry.path = path;
    std::string_view type;
    bool hidden = false;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        auto line = strings::trimmed(text.substr(start, end - start));
        // start moves past the newline, which ends the loop after the last line whether or not the
        // file ends in one.
        start = end + 1;
        if (line.empty()) continue;
        if (line.front() == '[') {
            // Only keys in the [Desktop Entry] group count. Any other group header, such as an
            // action's, switches them off until that header comes again.
            inMain = line == "[Desktop Entry]";
            continue;
        }
        if (!inMain || line.front() == '#') continue;
        auto eq = line.find('=');
        if (eq == 0 || eq == std::string_view::npos) continue;
        auto key = strings::trimmed(line.substr(0, eq));
        auto value = strings::trimmed(line.substr(eq + 1));
        // Keys are compared exactly, so localized variants such as Icon[de] are ignored. A key
        // given twice keeps its last value.
        if (key == "Exec") entry.program = programOf(value);
        else if (key == "Icon") entry.icon = std::string(value);
        else if (key == "StartupWMClass") entry.startupWMClass = std::string(value);
        else if (key == "Type") type = value;
        else if (key == "Hidden") hidden = value == "true";
    }
    // A missing Type counts as not Application. Hidden=true drops the entry even when its type is
    // Application.
    if (type != "Application" || hidden) return std::nullopt;
    return entry;
}

bool sameStamp(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

}  // namespace

std::vector<std::string> DesktopEntryIndex::defaultFolders() {
    std::string home = files::homeFolder();
    std::vector<std::string> folders;
    std::string dataHome = envOr("XDG_DATA_HOME", home.empty() ? "" : home + "/.local/share");
    if (!dataHome.empty()) folders.push_back(dataHome + "/applications");
    std::string_view dirs = std::getenv("XDG_DATA_DIRS") && *std::getenv("XDG_DATA_DIRS")
                                ? std::string_view(std::getenv("XDG_DATA_DIRS"))
                                : std::string_view("/usr/local/share:/usr/share");
    std::size_t start = 0;
    while (start <= dirs.size()) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string_view::npos) end = dirs.size();
        // Empty parts are skipped by the end > start test, so "/a::/b" adds only /a and /b.
        if (end > start) folders.push_back(std::string(dirs.substr(start, end - start)) + "/applications");
        start = end + 1;
    }
    // Flatpak's and Snap's exports, searched like the others also where the session's
    // XDG_DATA_DIRS does not name them; a folder already listed keeps its place.
    for (const auto& folder : {sandboxfolders::flatpakUserInstallation() + "/exports/share/applications",
                               sandboxfolders::flatpakSystemInstallation() + "/exports/share/applications",
                               std::string(sandboxfolders::kSnapDesktopEntries)}) {
        if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(folder);
    }
    return folders;
}

DesktopEntryIndex::DesktopEntryIndex(std::vector<std::string> folders) { refresh(std::move(folders)); }

void DesktopEntryIndex::refresh() {
    std::vector<std::string> paths;
    paths.reserve(folders_.size());
    for (const auto& folder : folders_) paths.push_back(folder.path);
    refresh(std::move(paths));
}

void DesktopEntryIndex::refresh(std::vector<std::string> folders) {
    // changed starts true when the count differs. It is also set by any new, moved or reread
    // folder, and merge runs only then.
    bool changed = folders.size() != folders_.size();
    std::vector<Folder> next;
    next.reserve(folders.size());
    for (auto& path : folders) {
        auto kept = std::find_if(folders_.begin(), folders_.end(), [&](const Folder& f) { return f.path == path; });
        if (kept != folders_.end()) {
            // A kept folder at a different position counts as a change, because order decides
            // which of two same-named entries wins.
            changed = changed || kept - folders_.begin() != static_cast<std::ptrdiff_t>(next.size());
            next.push_back(std::move(*kept));
            // The moved-from path is cleared so that a folder listed twice in the argument cannot
            // match the same old folder again; the second copy gets a fresh Folder.
            kept->path.clear();  // taken
        } else {
            changed = true;
            // A folder new to the index has no load to compare against, so the loop below reads
            // it.
            next.push_back(Folder{std::move(path), {}, true, false, {}, {}});
        }
    }
    folders_ = std::move(next);

    for (auto& folder : folders_) {
        struct stat st {};
        Stamp now;
        // A missing path or a non-directory keeps the default stamp. That stamp is compared like
        // any other, so a folder that disappears is reread once, as empty, and then left alone.
        if (::stat(folder.path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            now = Stamp{true, st.st_dev, st.st_ino, st.st_mtim};
        // Equality needs a settled earlier load with the same existence, device, inode and
        // nanosecond modification time. A folder replaced at the same time still differs by inode.
        const bool same = folder.loaded && !folder.unsettled && now.exists == folder.stamp.exists &&
                          now.device == folder.stamp.device && now.inode == folder.stamp.inode &&
                          sameStamp(now.modified, folder.stamp.modified);
        if (same) continue;
        folder.stamp = now;
        read(folder);
        changed = true;
    }
    if (changed) merge();
}

void DesktopEntryIndex::read(Folder& folder) {
    // The clock is read before the listing. For a folder last modified at second 100, a read
    // starting at 102 stays unsettled and is redone at the next refresh, while one starting at 103
    // trusts the stamp.
    timespec started{};
    ::clock_gettime(CLOCK_REALTIME, &started);
    folder.loaded = true;
    folder.entries.clear();
    folder.names.clear();
    // A file system's time may tick as coarsely as a second or two.
    folder.unsettled = folder.stamp.exists && folder.stamp.modified.tv_sec + 2 >= started.tv_sec;
    // A missing folder loads as empty and, having no stamp, is never unsettled.
    if (!folder.stamp.exists) return;
    DIR* dir = ::opendir(folder.path.c_str());
    if (!dir) return;
    std::vector<std::string> names;
    while (dirent* item = ::readdir(dir)) {
        std::string_view name(item->d_name);
        // Only names longer than the suffix and ending in it are kept, so a file named just
        // ".desktop" is skipped.
        if (name.size() > kSuffix.size() && name.substr(name.size() - kSuffix.size()) == kSuffix)
            names.emplace_back(name);
    }
    ::closedir(dir);
    // Sorting makes the order within a folder, and so find's first match, independent of readdir
    // order.
    std::sort(names.begin(), names.end());
    for (auto& name : names) {
        if (auto entry = parse(folder.path + "/" + name)) {
            folder.entries.push_back(std::move(*entry));
            folder.names.push_back(std::move(name));
        } else {
            // A broken entry still hides the same id further on, as it did before.
            folder.entries.push_back(Entry{});
            folder.names.push_back(std::move(name));
        }
    }
}

void DesktopEntryIndex::merge() {
    entries_.clear();
    foldedNames_.clear();
    // An entry id seen in an earlier folder hides the same id further on.
    std::set<std::string_view> seen;
    for (const auto& folder : folders_) {
        for (std::size_t i = 0; i < folder.entries.size(); ++i) {
            const auto& name = folder.names[i];
            // The name is claimed before the empty-path check, so a broken entry shadows a good
            // one of the same name in a later folder. The views point into folder.names, which
            // stays unchanged during the merge.
            if (!seen.insert(name).second) continue;
            if (folder.entries[i].path.empty()) continue;
            entries_.push_back(folder.entries[i]);
            // foldedNames_ stays index-aligned with entries_: Org.Example.App.desktop is stored as
            // org.example.app.
            foldedNames_.push_back(folded(std::string_view(name).substr(0, name.size() - kSuffix.size())));
        }
    }
}

std::optional<DesktopEntryIndex::Entry> DesktopEntryIndex::find(const std::string& wmInstance,
                                                                const std::string& wmClass,
                                                                const std::string& executable) const {
    // Entries are tried in merged order, so at each stage the earliest folder's match wins.
    for (const auto& entry : entries_) {
        if (!entry.startupWMClass.empty() && (entry.startupWMClass == wmClass || entry.startupWMClass == wmInstance))
            return entry;
    }
    if (!executable.empty()) {
        auto exeName = strings::lastPathComponent(executable);
        for (const auto& entry : entries_) {
            if (entry.program.empty()) continue;
            // A program containing a slash must equal the full executable path, while a bare name
            // matches the executable's file name. So program editor matches /usr/bin/editor, but
            // /opt/editor matches only that exact path.
            if (entry.program == executable || (entry.program.find('/') == std::string::npos && entry.program == exeName))
                return entry;
        }
    }
    // An empty instance or class is excluded below so that it cannot match anything.
    const std::string instance = folded(wmInstance), klass = folded(wmClass);
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const auto& name = foldedNames_[i];
        if ((!instance.empty() && name == instance) || (!klass.empty() && name == klass)) return entries_[i];
    }
    return std::nullopt;
}

std::optional<DesktopEntryIndex::Entry> DesktopEntryIndex::findByAppId(const std::string& appId,
                                                                       const std::string& executable) const {
    if (!appId.empty()) {
        for (const auto& entry : entries_) {
            // The file name is compared exactly, letter case included: app id org.example.App
            // matches org.example.App.desktop only, and only among the merged entries.
            if (strings::lastPathComponent(entry.path) == appId + ".desktop") return entry;
        }
    }
    // The app id serves as both instance and class for the fallback.
    return find(appId, appId, executable);
}
