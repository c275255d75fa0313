#pragma once

#include <QImage>
#include <functional>
#include <optional>
#include <string>

// The image of a desktop entry's Icon value (a theme name or an absolute path), at the
// largest size the theme or file offers; none when nothing is found. Looked up in
// themeName (Qt's current theme when not given), its inherited themes and hicolor.
std::optional<QImage> applicationIcon(const std::string& iconValue);
std::optional<QImage> applicationIcon(const std::string& iconValue, const std::string& themeName);

// Qt's current icon theme: read on the main thread, where Qt keeps it.
std::string currentIconTheme();

// The icon of an Icon value, read only when the loader is called; empty for no value.
std::function<std::optional<QImage>()> iconLoader(const std::string& iconValue, const std::string& themeName);
