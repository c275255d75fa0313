#pragma once

#include <QColor>
#include <QString>
#include <string_view>

// An sRGB colour with opacity, each component from 0 to 1. The views name their colours
// by six-digit hexadecimal texts and turn them into colours with fromHex.
struct Color {
    double red = 0;
    double green = 0;
    double blue = 0;
    double opacity = 1;

    // Never fails: three digits are RGB with each digit doubled, six RRGGBB, eight
    // AARRGGBB; any other length gives the almost invisible (1, 1, 0, 1) / 255.
    static Color fromHex(const QString& hex);
    static Color fromHex(std::string_view hex) { return fromHex(QString::fromUtf8(hex.data(), qsizetype(hex.size()))); }
    static Color fromHex(const char* hex) { return fromHex(QString::fromUtf8(hex)); }

    // Multiplies the opacity, leaving the components as they are.
    Color withOpacity(double factor) const { return {red, green, blue, opacity * factor}; }

    QColor toQColor() const { return QColor::fromRgbF(float(red), float(green), float(blue), float(opacity)); }

    bool operator==(const Color&) const = default;
};

// The palette: the hexadecimal texts the views use, by role.
namespace Palette {
inline constexpr std::string_view text = "474A66";
inline constexpr std::string_view gradientBottomLeading = "BDA6FF";
inline constexpr std::string_view gradientTopTrailing = "F4EEFF";
inline constexpr std::string_view accent = "764BD0";
inline constexpr std::string_view secondaryLine = "8CACFF";
inline constexpr std::string_view doughnutDisc = "A561DE";  // drawn at opacity 0.1
inline constexpr std::string_view appMemory = "A778F8";
inline constexpr std::string_view wiredMemory = "7750D1";
inline constexpr std::string_view compressedMemory = "541C90";
inline constexpr std::string_view track = "C8B6FF";
inline constexpr std::string_view grid = "DDE0ED";  // drawn at opacity 0.85

// Shorthand for the views: the palette colour as a QColor, optionally at a lower opacity.
inline QColor qcolor(std::string_view hex, double opacity = 1.0) {
    return Color::fromHex(hex).withOpacity(opacity).toQColor();
}
}  // namespace Palette
