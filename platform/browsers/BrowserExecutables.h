#pragma once

#include <string_view>

// Which browser a running program is, by the names the Linux builds of each browser give
// it: the distributions' packages and the vendors' own (deb, rpm, tarball), Flatpak and
// Snap. A browser is named by any one of its executable names ("chromium" stands for
// Chromium and Google Chrome alike).
namespace browsers {

// True when `executableName` (a file name, or a Flatpak application id) is a build of the
// browser `browser` names. Exact comparison: a name differing in letter case is another program.
bool isExecutableOf(std::string_view browser, std::string_view executableName);

// The same for a whole program: its executable's path (a Snap build runs from
// /snap/<name>/...), and the application id or desktop entry it is known by (a Flatpak
// build's desktop entry is named by its id).
bool isApplicationOf(std::string_view browser, std::string_view executablePath, std::string_view applicationName,
                     std::string_view desktopEntry);

}  // namespace browsers
