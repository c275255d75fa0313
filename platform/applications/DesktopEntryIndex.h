#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

// The applications' desktop entries of the XDG application folders: what stands on
// Linux for an application's bundle. Paths are bytes as the system gives them, whatever
// their encoding.
class DesktopEntryIndex {
public:
    struct Entry {
        std::string path;  // the .desktop file
        std::string id;    // its desktop-file id: the path below its folder, '/' as '-'
        std::string program;  // the executable named by Exec (its first argument, env skipped)
        std::string icon;     // Icon: a theme name or an absolute path
        std::string startupWMClass;
    };

    // Folders searched in order; the default is $XDG_DATA_HOME/applications, then each
    // of $XDG_DATA_DIRS (default /usr/local/share:/usr/share) + "/applications", then
    // the desktop entries Flatpak (the user's, then the system's installation) and Snap
    // export. Entries in subfolders count, by their desktop-file ids; of entries with the
    // same id, the first folder's is the one.
    explicit DesktopEntryIndex(std::vector<std::string> folders = defaultFolders());

    static std::vector<std::string> defaultFolders();

    // Brings the index up to date, so that one index can be kept for a whole session:
    // a folder that is new in the list, or whose modification time or identity changed
    // since it was read, is read again; the others keep their entries. Unchanged, this
    // costs one stat per folder.
    void refresh(std::vector<std::string> folders);
    void refresh();

    // The entry that launches the application: StartupWMClass equal to the window's
    // class or instance, else an Exec program equal to the executable (by path or file
    // name), else a file named after the class or instance (ASCII letter case ignored).
    std::optional<Entry> find(const std::string& wmInstance, const std::string& wmClass,
                              const std::string& executable) const;

    // The entry of a Wayland application id: the file named after it (the id is the
    // entry's name by convention), else StartupWMClass equal to it, else as find().
    std::optional<Entry> findByAppId(const std::string& appId, const std::string& executable) const;

    const std::vector<Entry>& entries() const { return entries_; }

private:
    struct Stamp {
        bool exists = false;
        dev_t device = 0;
        ino_t inode = 0;
        timespec modified{};
    };
    struct Folder {
        std::string path;
        Stamp stamp;
        // Read so soon after its last change that a change within the same clock tick
        // would not show in the time: read again next time.
        bool unsettled = true;
        bool loaded = false;
        std::vector<Entry> entries;
        std::vector<std::string> names;  // each entry's desktop-file id
        std::vector<std::pair<std::string, Stamp>> subfolders;  // as they were read
    };
    static Stamp stampOf(const std::string& path);
    static bool sameStamp(const Stamp& a, const Stamp& b);
    static void read(Folder& folder);
    void merge();

    std::vector<Folder> folders_;
    std::vector<Entry> entries_;
    // Per entry of entries_: its file name without ".desktop", in ASCII lower case.
    std::vector<std::string> foldedNames_;
};
