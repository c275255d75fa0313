#include "statistics/BrowserType.h"

namespace {

struct Row {
    const char* name;
    const char* browserFileName;
    const char* script;
};

Row row(BrowserType type) {
    switch (type) {
        case BrowserType::brave: return {"brave", "brave-browser.desktop", "Brave"};
        case BrowserType::chrome: return {"chromium", "chromium.desktop", "Chrome"};
        case BrowserType::firefox: return {"firefox-esr", "firefox-esr.desktop", "Firefox"};
        case BrowserType::opera: return {"opera", "opera.desktop", "Opera"};
        case BrowserType::safari: return {"Safari", "Safari.app", "Safari"};
        case BrowserType::yandex: return {"yandex_browser", "yandex-browser.desktop", "Yandex"};
    }
    return {"", "", ""};
}

}  // namespace

namespace BrowserTypes {

std::string name(BrowserType type) { return row(type).name; }
std::string browserFileName(BrowserType type) { return row(type).browserFileName; }
std::string scriptResourceName(BrowserType type) { return row(type).script; }

}  // namespace BrowserTypes
