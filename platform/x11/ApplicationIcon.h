#pragma once

#include <QImage>
#include <optional>
#include <string>

// The image of a desktop entry's Icon value (a theme name or an absolute path), at the
// largest size the theme or file offers; none when nothing is found.
std::optional<QImage> applicationIcon(const std::string& iconValue);
