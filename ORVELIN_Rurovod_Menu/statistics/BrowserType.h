#pragma once

#include <array>
#include <string>

// The six supported browsers. On Linux `name` is the executable name its script names the
// browser by, one of those its builds run as (platform/browsers: every one of them counts),
// and `browserFileName` that build's desktop entry file name. Safari has no Linux build:
// its row never matches.
enum class BrowserType { brave, chrome, firefox, opera, safari, yandex };

namespace BrowserTypes {

inline constexpr std::array<BrowserType, 6> allCases = {BrowserType::brave, BrowserType::chrome,
                                                       BrowserType::firefox, BrowserType::opera,
                                                       BrowserType::safari, BrowserType::yandex};

std::string name(BrowserType type);
std::string browserFileName(BrowserType type);
// The name of the browser's script resource (type "scpt").
std::string scriptResourceName(BrowserType type);

}  // namespace BrowserTypes
