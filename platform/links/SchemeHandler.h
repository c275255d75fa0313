#pragma once

#include <optional>
#include <string>
#include <vector>

// Which application the desktop opens a link's scheme with, found by the freedesktop
// rules for MIME associations that xdg-open, GIO and KDE follow: x-scheme-handler/<scheme>
// in the mimeapps.list files (the desktops' own first) and the MimeType= of the installed
// desktop entries. Every file is read bounded; nothing waits on a FIFO.
namespace links {

// The folders the lookup reads, by the XDG base-directory rules: an unset, empty or
// relative value gives the default.
struct XdgFolders {
    std::string configHome;
    std::vector<std::string> configDirs;
    std::string dataHome;
    std::vector<std::string> dataDirs;
    // XDG_CURRENT_DESKTOP's names, in lower case, for "<desktop>-mimeapps.list".
    std::vector<std::string> desktops;

    static XdgFolders fromEnvironment();
};

// The desktop-file ID of the handler ("companion.desktop"), or nothing when none is
// installed: the first installed entry of a [Default Applications] line, else of an
// [Added Associations] line, else an entry that names the type in MimeType=, neither of
// the last two taken away by a [Removed Associations] line.
std::optional<std::string> schemeHandler(const std::string& scheme, const XdgFolders& folders);

}  // namespace links
