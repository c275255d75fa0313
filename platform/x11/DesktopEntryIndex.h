#pragma once

#include <optional>
#include <string>
#include <vector>

// The applications' desktop entries of the XDG application folders: what stands on
// Linux for an application's bundle.
class DesktopEntryIndex {
public:
    struct Entry {
        std::string path;  // the .desktop file
        std::string program;  // the executable named by Exec (first word, env skipped)
        std::string icon;     // Icon: a theme name or an absolute path
        std::string startupWMClass;
    };

    // Folders searched in order; the default is $XDG_DATA_HOME/applications, then each
    // of $XDG_DATA_DIRS (default /usr/local/share:/usr/share) + "/applications", then
    // the desktop entries Flatpak (the user's, then the system's installation) and Snap
    // export.
    explicit DesktopEntryIndex(std::vector<std::string> folders = defaultFolders());

    static std::vector<std::string> defaultFolders();

    // The entry that launches the application: StartupWMClass equal to the window's
    // class or instance, else an Exec program equal to the executable (by path or file
    // name), else a file named after the class or instance (letter case ignored).
    std::optional<Entry> find(const std::string& wmInstance, const std::string& wmClass,
                              const std::string& executable) const;

    // The entry of a Wayland application id: the file named after it (the id is the
    // entry's name by convention), else StartupWMClass equal to it, else as find().
    std::optional<Entry> findByAppId(const std::string& appId, const std::string& executable) const;

    const std::vector<Entry>& entries() const { return entries_; }

private:
    std::vector<Entry> entries_;
};
