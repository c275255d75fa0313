/*
 * Checks browsers::isApplicationOf and browsers::isExecutableOf against a table of Linux builds of
 * the supported browsers and of names that come close. Each build row is tried with every script
 * name and must match exactly the one in its browser field, or none when that field is empty. The
 * second test does the same for bare executable names. It also checks that swapping the two
 * arguments still gives a match.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/browsers/BrowserExecutables.h"

namespace {

// Each browser by the name its script passes.
constexpr const char* scriptNames[] = {"brave", "chromium", "firefox-esr", "opera", "Safari", "yandex_browser"};

// executable, name and desktopEntry go to isApplicationOf as they are. An empty string stands for
// a value the build lacks; for example, Brave's Flatpak gives only its application name.
struct Build {
    const char* what;
    const char* executable;  // the process's executable
    const char* name;        // the application's name as the front-application layer gives it
    const char* desktopEntry;
    const char* browser;  // the script name it answers to, or "" for none
};

const Build builds[] = {
    {"Google Chrome (deb, rpm)", "/opt/google/chrome/chrome", "chrome", "/usr/share/applications/google-chrome.desktop", "chromium"},
    {"Google Chrome beta", "/opt/google/chrome-beta/chrome", "chrome", "", "chromium"},
    {"Chrome started by its wrapper", "/usr/bin/google-chrome-stable", "google-chrome-stable", "", "chromium"},
    {"Debian's and Arch's Chromium", "/usr/lib/chromium/chromium", "chromium", "", "chromium"},
    {"Fedora's Chromium", "/usr/lib64/chromium-browser/chromium-browser", "chromium-browser", "", "chromium"},
    {"Chromium's Snap", "/snap/chromium/2890/usr/lib/chromium-browser/chrome", "chrome", "", "chromium"},
    {"Chrome's Flatpak", "/app/extra/chrome", "com.google.Chrome", "", "chromium"},
    {"Chromium's Flatpak, known by its entry only", "", "",
     "/var/lib/flatpak/exports/share/applications/org.chromium.Chromium.desktop", "chromium"},
    {"Mozilla's and Arch's Firefox", "/usr/lib/firefox/firefox", "firefox", "", "firefox-esr"},
    {"Debian's Firefox ESR", "/usr/lib/firefox-esr/firefox-esr", "firefox-esr", "", "firefox-esr"},
    {"Firefox's tarball", "/home/u/firefox/firefox-bin", "firefox-bin", "", "firefox-esr"},
    {"Firefox's Snap", "/snap/firefox/5239/usr/lib/firefox/firefox", "firefox", "", "firefox-esr"},
    {"Firefox's Flatpak", "/app/lib/firefox/firefox", "org.mozilla.firefox", "", "firefox-esr"},
    {"Brave", "/opt/brave.com/brave/brave", "brave", "", "brave"},
    {"Brave's wrapper", "/usr/bin/brave-browser", "brave-browser", "", "brave"},
    {"Brave nightly's wrapper", "/usr/bin/brave-browser-nightly", "brave-browser-nightly", "", "brave"},
    {"Brave's Flatpak", "", "com.brave.Browser", "", "brave"},
    {"Opera", "/usr/lib/x86_64-linux-gnu/opera/opera", "opera", "", "opera"},
    {"Opera beta", "/usr/lib/x86_64-linux-gnu/opera-beta/opera-beta", "opera-beta", "", "opera"},
    {"Opera's Snap", "/snap/opera/300/usr/lib/x86_64-linux-gnu/opera/opera", "opera", "", "opera"},
    {"Opera's Flatpak", "", "", "/home/u/.local/share/flatpak/exports/share/applications/com.opera.Opera.desktop", "opera"},
    {"Yandex Browser", "/opt/yandex/browser/yandex_browser", "yandex_browser", "", "yandex_browser"},
    {"Yandex Browser beta's wrapper", "/usr/bin/yandex-browser-beta", "yandex-browser-beta", "", "yandex_browser"},
    {"Yandex Browser's Flatpak", "", "ru.yandex.Browser", "", "yandex_browser"},
    // Not a browser, though the names come close.
    {"a name differing in case", "/usr/bin/Chromium", "Chromium", "", ""},
    {"the wrapper's name alone", "/usr/bin/google-chrome-", "google-chrome-", "", ""},
    {"a longer name", "/usr/bin/firefoxx", "firefoxx", "", ""},
    {"a program named like a Snap", "/snapshots/firefox/bin/x", "x", "", ""},
    {"another Snap named alike", "/snap/firefox-helper/12/bin/helper", "helper", "", ""},
    {"an unrelated entry", "", "", "/usr/share/applications/org.chromium.Chromium.txt", ""},
    {"a terminal", "/usr/bin/xterm", "xterm", "/usr/share/applications/debian-xterm.desktop", ""},
};

}  // namespace

TEST(BrowserExecutables, EachLinuxBuildAnswersToItsBrowserAlone) {
    for (const auto& build : builds) {
        SCOPED_TRACE(build.what);
        for (const char* browser : scriptNames) {
            // Expected is worked out per pair. A row with browser "" must be refused by all six
            // script names, and any other row by the five it does not name.
            bool expected = std::string(build.browser) == browser;
            EXPECT_EQ(browsers::isApplicationOf(browser, build.executable, build.name, build.desktopEntry), expected)
                << browser;
        }
    }
}

TEST(BrowserExecutables, AWindowOwnerCountsByItsExecutableNameForEveryNameOfItsBrowser) {
    struct Case {
        const char* owner;
        const char* browser;
    };
    // For example, "firefox-bin" must match "firefox-esr" and no other script name. "Firefox",
    // which differs only in case, and the empty name match none.
    const Case cases[] = {
        {"chrome", "chromium"},      {"chromium-browser", "chromium"}, {"google-chrome-beta", "chromium"},
        {"firefox", "firefox-esr"},  {"firefox-bin", "firefox-esr"},   {"brave", "brave"},
        {"opera", "opera"},          {"yandex_browser", "yandex_browser"},
        {"Firefox", ""},             {"", ""},                          {"xterm", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.owner);
        for (const char* browser : scriptNames) {
            EXPECT_EQ(browsers::isExecutableOf(browser, c.owner), std::string(c.browser) == browser) << browser;
            // Any name of the browser stands for all of them.
            if (std::string(c.browser) == browser) {
                // The same call with the arguments swapped must also match, so an executable name
                // is accepted where a script name stands.
                EXPECT_TRUE(browsers::isExecutableOf(c.owner, browser));
            }
        }
    }
    // Equal arguments alone are not enough: the same non-browser name on both sides must give
    // false.
    EXPECT_FALSE(browsers::isExecutableOf("xterm", "xterm")) << "only browsers have builds";
}
