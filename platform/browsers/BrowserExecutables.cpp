#include "platform/browsers/BrowserExecutables.h"

#include <array>
#include <initializer_list>

namespace browsers {

namespace {

struct Family {
    std::initializer_list<std::string_view> names;
    // Channels beside the stable build: google-chrome-beta, brave-browser-nightly, ...
    std::initializer_list<std::string_view> prefixes;
    std::initializer_list<std::string_view> flatpakIds;
    std::initializer_list<std::string_view> snaps;
};

// Google Chrome runs /opt/google/chrome/chrome (its channels chrome too, from their own
// folder) behind a google-chrome* wrapper; Chromium is chromium (Debian, Arch, Flatpak),
// chromium-browser (Fedora, older Ubuntu) or chrome (its Snap).
const std::array<Family, 6> families = {{
    {{"chrome", "chromium", "chromium-browser", "google-chrome"},
     {"google-chrome-"},
     {"com.google.Chrome", "com.google.ChromeDev", "org.chromium.Chromium"},
     {"chromium"}},
    {{"firefox", "firefox-esr", "firefox-bin"}, {}, {"org.mozilla.firefox"}, {"firefox"}},
    {{"brave", "brave-browser"}, {"brave-browser-"}, {"com.brave.Browser"}, {"brave"}},
    {{"opera", "opera-beta", "opera-developer"}, {}, {"com.opera.Opera"}, {"opera", "opera-beta"}},
    {{"yandex_browser", "yandex-browser"}, {"yandex-browser-"}, {"ru.yandex.Browser"}, {"yandex-browser"}},
    {{"Safari"}, {}, {}, {}},
}};

bool isNameOf(const Family& family, std::string_view name) {
    if (name.empty()) return false;
    for (auto n : family.names)
        if (n == name) return true;
    for (auto p : family.prefixes)
        if (name.size() > p.size() && name.substr(0, p.size()) == p) return true;
    for (auto id : family.flatpakIds)
        if (id == name) return true;
    return false;
}

const Family* familyOf(std::string_view browser) {
    for (const auto& family : families)
        if (isNameOf(family, browser)) return &family;
    return nullptr;
}

std::string_view lastComponent(std::string_view path) {
    auto slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool isSnapOf(const Family& family, std::string_view path) {
    constexpr std::string_view root = "/snap/";
    if (path.substr(0, root.size()) != root) return false;
    auto rest = path.substr(root.size());
    auto name = rest.substr(0, rest.find('/'));
    for (auto snap : family.snaps)
        if (snap == name && rest.size() > name.size()) return true;
    return false;
}

}  // namespace

bool isExecutableOf(std::string_view browser, std::string_view executableName) {
    const Family* family = familyOf(browser);
    return family && isNameOf(*family, executableName);
}

bool isApplicationOf(std::string_view browser, std::string_view executablePath, std::string_view applicationName,
                     std::string_view desktopEntry) {
    const Family* family = familyOf(browser);
    if (!family) return false;
    if (isNameOf(*family, lastComponent(executablePath)) || isSnapOf(*family, executablePath)) return true;
    if (isNameOf(*family, applicationName)) return true;
    constexpr std::string_view suffix = ".desktop";
    auto entry = lastComponent(desktopEntry);
    if (entry.size() > suffix.size() && entry.substr(entry.size() - suffix.size()) == suffix) {
        entry.remove_suffix(suffix.size());
        for (auto id : family->flatpakIds)
            if (id == entry) return true;
    }
    return false;
}

}  // namespace browsers
