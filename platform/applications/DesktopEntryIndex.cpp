/*
 * Indexes the application desktop entries of a list of folders and matches windows to them.
 * refresh reads a folder again only when its stamp (device, inode, modification time) or a
 * subfolder's stamp changed, or when it was read too soon after a change to trust; merge then
 * builds one list in which an id from an earlier folder hides the same id in later ones. find and
 * findByAppId search only that merged list.
 */
#include "platform/applications/DesktopEntryIndex.h"

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <set>
#include <string_view>
#include <sys/stat.h>

#include "platform/files/XdgFolders.h"
#include "platform/files/RegularFile.h"
#include "platform/strings/Strings.h"
#include "platform/applications/DesktopEntryFormat.h"
#include "platform/applications/SandboxFolders.h"

namespace {

// Entries with every translation run to tens of kilobytes; beyond this is not an entry.
constexpr std::size_t kMaxEntryBytes = 1 << 20;
constexpr std::string_view kSuffix = ".desktop";

// Lowercases ASCII letters only; other bytes are kept, so matching ignores case just for plain
// Latin names.
std::string folded(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// What a desktop entry holds in its first group, which must be [Desktop Entry]. None for
// an entry that is no application, Hidden (deleted) or whose TryExec program is missing.
std::optional<DesktopEntryIndex::Entry> parse(const std::string& path, std::string id) {
    auto bytes = files::readRegularFile(path, kMaxEntryBytes, files::Links::follow);
    if (!bytes) return std::nullopt;
    std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    bool inMain = false, seenGroup = false;
    DesktopEntryIndex::Entry entry;
    entry.path = path;
    entry.id = std::move(id);
    std::string type, tryExec;
    std::optional<std::string> exec;
    bool hidden = false;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        auto line = strings::trimmed(text.substr(start, end - start));
        start = end + 1;
        if (line.empty() || line.front() == '#') continue;
        if (line.front() == '[') {
            // The first group must be [Desktop Entry]; keys of any later group are ignored, and a
            // repeated key keeps its last value.
            if (!seenGroup && line != "[Desktop Entry]") return std::nullopt;
            inMain = !seenGroup;
            seenGroup = true;
            continue;
        }
        if (!inMain) continue;
        auto eq = line.find('=');
        // A line starting with = has no key and is skipped.
        if (eq == 0 || eq == std::string_view::npos) continue;
        auto key = strings::trimmed(line.substr(0, eq));
        auto value = desktopentry::unescaped(strings::trimmed(line.substr(eq + 1)));
        if (key == "Exec") exec = std::move(value);
        else if (key == "TryExec") tryExec = std::move(value);
        else if (key == "Icon") entry.icon = std::move(value);
        else if (key == "StartupWMClass") entry.startupWMClass = std::move(value);
        else if (key == "Type") type = std::move(value);
        else if (key == "Hidden") hidden = value == "true";
    }
    // A Type other than Application, Hidden=true or a TryExec that is not installed gives none; a
    // missing or malformed Exec still gives an entry, with no program.
    if (type != "Application" || hidden || !desktopentry::isInstalled(tryExec)) return std::nullopt;
    if (exec) {
        if (auto arguments = desktopentry::execArguments(*exec)) entry.program = desktopentry::programOf(*arguments);
    }
    return entry;
}

}  // namespace

// The data home comes first, then the data dirs in their order, so the earlier folder's entry wins
// on a shared id.
std::vector<std::string> DesktopEntryIndex::defaultFolders() {
    std::vector<std::string> folders;
    std::string dataHome = xdg::dataHome();
    if (!dataHome.empty()) folders.push_back(dataHome + "/applications");
    for (const std::string& dir : xdg::dataDirs()) folders.push_back(dir + "/applications");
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
    // The index counts as changed when the number of folders differs, a path is new or a kept
    // folder moved position, since order decides which id hides which.
    bool changed = folders.size() != folders_.size();
    std::vector<Folder> next;
    next.reserve(folders.size());
    for (auto& path : folders) {
        auto kept = std::find_if(folders_.begin(), folders_.end(), [&](const Folder& f) { return f.path == path; });
        if (kept != folders_.end()) {
            changed = changed || kept - folders_.begin() != static_cast<std::ptrdiff_t>(next.size());
            next.push_back(std::move(*kept));
            // Clearing the taken folder's path keeps a repeated path in the list from matching it
            // again; the repeat gets a new Folder.
            kept->path.clear();  // taken
        } else {
            changed = true;
            next.push_back(Folder{std::move(path), {}, true, false, {}, {}, {}});
        }
    }
    folders_ = std::move(next);

    for (auto& folder : folders_) {
        Stamp now = stampOf(folder.path);
        // A folder is read again when it was never read, was read within two seconds of its last
        // change, or its own or any subfolder's stamp differs; a new file in a subfolder changes
        // only that subfolder's time.
        bool same = folder.loaded && !folder.unsettled && sameStamp(now, folder.stamp);
        for (std::size_t i = 0; same && i < folder.subfolders.size(); ++i)
            same = sameStamp(stampOf(folder.subfolders[i].first), folder.subfolders[i].second);
        if (same) continue;
        folder.stamp = now;
        read(folder);
        changed = true;
    }
    // merge runs only when some folder was read again or the folder list changed.
    if (changed) merge();
}

namespace {

// Subfolders of an applications folder (Wine's wine/Programs/..., vendors' folders) count
// to this depth; what lies deeper, or past the counts, is not read.
constexpr int kMaxDepth = 8;
constexpr std::size_t kMaxSubfolders = 1024;
constexpr std::size_t kMaxEntries = 20000;

}  // namespace

// A missing path or one that is not a folder gives a stamp with exists unset, so a folder that
// appears or disappears differs from its last stamp.
DesktopEntryIndex::Stamp DesktopEntryIndex::stampOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return {};
    return Stamp{true, st.st_dev, st.st_ino, st.st_mtim};
}

bool DesktopEntryIndex::sameStamp(const Stamp& a, const Stamp& b) {
    return a.exists == b.exists && a.device == b.device && a.inode == b.inode &&
           a.modified.tv_sec == b.modified.tv_sec && a.modified.tv_nsec == b.modified.tv_nsec;
}

void DesktopEntryIndex::read(Folder& folder) {
    timespec started{};
    ::clock_gettime(CLOCK_REALTIME, &started);
    folder.loaded = true;
    folder.entries.clear();
    folder.names.clear();
    folder.subfolders.clear();
    // A file system's time may tick as coarsely as a second or two.
    folder.unsettled = folder.stamp.exists && folder.stamp.modified.tv_sec + 2 >= started.tv_sec;
    if (!folder.stamp.exists) return;
    // Each entry by its desktop-file id: its path below the folder with '/' as '-'.
    std::vector<std::pair<std::string, std::string>> found;  // id, path
    // Folders are walked depth-first from a stack, starting with the folder itself at depth zero;
    // the walk stops once kMaxEntries ids are found.
    std::vector<std::pair<std::string, int>> pending{{"", 0}};  // relative folder, depth
    while (!pending.empty() && found.size() < kMaxEntries) {
        auto [relative, depth] = pending.back();
        pending.pop_back();
        const std::string path = relative.empty() ? folder.path : folder.path + "/" + relative;
        if (!relative.empty()) {
            // Subfolders reached through links or of unknown type are checked here: stat follows
            // links, and anything that is not a folder is skipped.
            Stamp stamp = stampOf(path);
            if (!stamp.exists) continue;
            folder.subfolders.emplace_back(path, stamp);
            folder.unsettled = folder.unsettled || stamp.modified.tv_sec + 2 >= started.tv_sec;
        }
        DIR* dir = ::opendir(path.c_str());
        if (!dir) continue;
        while (dirent* item = ::readdir(dir)) {
            std::string_view name(item->d_name);
            if (name == "." || name == "..") continue;
            std::string child = relative.empty() ? std::string(name) : relative + "/" + std::string(name);
            // Only names longer than .desktop that end with it are entries; for example
            // wine/Programs/app.desktop gets the id wine-Programs-app.desktop.
            if (name.size() > kSuffix.size() && name.substr(name.size() - kSuffix.size()) == kSuffix) {
                std::string id = child;
                std::replace(id.begin(), id.end(), '/', '-');
                found.emplace_back(std::move(id), folder.path + "/" + child);
                if (found.size() >= kMaxEntries) break;
            } else if ((item->d_type == DT_DIR || item->d_type == DT_LNK || item->d_type == DT_UNKNOWN) &&
                       depth + 1 <= kMaxDepth && folder.subfolders.size() + pending.size() < kMaxSubfolders) {
                pending.emplace_back(std::move(child), depth + 1);
            }
        }
        ::closedir(dir);
    }
    // Sorting by id, then path, keeps the smaller path for ids that collide: a-b.desktop and
    // a/b.desktop both give the id a-b.desktop, and a-b.desktop is kept since - sorts before /.
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end(),
                            [](const auto& a, const auto& b) { return a.first == b.first; }),
                found.end());
    for (auto& [id, path] : found) {
        // A broken or hidden entry still hides the same id further on.
        std::optional<Entry> entry = parse(path, id);
        // names stays parallel to entries, with an empty Entry for a file that parse rejected.
        folder.entries.push_back(entry ? std::move(*entry) : Entry{});
        folder.names.push_back(std::move(id));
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
            // seen holds views into folder.names, which stay valid because folders_ does not
            // change during merge.
            if (!seen.insert(name).second) continue;
            if (folder.entries[i].path.empty()) continue;
            entries_.push_back(folder.entries[i]);
            // The folded name is the id without .desktop, lowercased: org.gnome.Terminal.desktop
            // becomes org.gnome.terminal; it stays parallel to entries_ for find.
            foldedNames_.push_back(folded(std::string_view(name).substr(0, name.size() - kSuffix.size())));
        }
    }
}

std::optional<DesktopEntryIndex::Entry> DesktopEntryIndex::find(const std::string& wmInstance,
                                                                const std::string& wmClass,
                                                                const std::string& executable) const {
    // Three passes, each over the merged order: an exact StartupWMClass against class or instance,
    // then the Exec program against the executable's full path or, for a bare program name, its
    // last component, then the folded id against the folded instance or class.
    for (const auto& entry : entries_) {
        if (!entry.startupWMClass.empty() && (entry.startupWMClass == wmClass || entry.startupWMClass == wmInstance))
            return entry;
    }
    if (!executable.empty()) {
        auto exeName = strings::lastPathComponent(executable);
        for (const auto& entry : entries_) {
            if (entry.program.empty()) continue;
            if (entry.program == executable || (entry.program.find('/') == std::string::npos && entry.program == exeName))
                return entry;
        }
    }
    const std::string instance = folded(wmInstance), klass = folded(wmClass);
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const auto& name = foldedNames_[i];
        if ((!instance.empty() && name == instance) || (!klass.empty() && name == klass)) return entries_[i];
    }
    return std::nullopt;
}

std::optional<DesktopEntryIndex::Entry> DesktopEntryIndex::findByAppId(const std::string& appId,
                                                                       const std::string& executable) const {
    // An exact desktop-file id wins first, for example the id org.example.App matches
    // org.example.App.desktop; otherwise the id is tried as both instance and class in find.
    if (!appId.empty()) {
        for (const auto& entry : entries_) {
            if (entry.id == appId + ".desktop") return entry;
        }
    }
    return find(appId, appId, executable);
}
