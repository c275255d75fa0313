#include "viewmodels/TextFormat.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "core/Localized.h"

namespace TextFormat {

std::string number(double value, int decimals) {
    // printf would print "-nan" for the NaN of 0/0 on this processor; the texts read "nan".
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    // to_chars is locale-free and rounds the exact binary value like glibc's printf.
    char buffer[400];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    return std::string(buffer, result.ptr);
}

std::string percentText(double value, int decimals) { return number(value, decimals) + " %"; }

std::string gigabyteText(double gigabytes) { return number(gigabytes, 2) + " " + gbWord(); }

std::string byteCountText(std::int64_t bytes) {
    if (bytes == 0) return "Zero KB";  // as the speed placeholders read
    const bool negative = bytes < 0;
    // The magnitude as unsigned, so the smallest 64-bit value does not overflow.
    const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(bytes) : static_cast<std::uint64_t>(bytes);
    const std::string sign = negative ? "-" : "";
    if (magnitude == 1) return sign + "1 byte";
    if (magnitude < 1000) return sign + std::to_string(magnitude) + " bytes";
    struct Step {
        double size;
        const char* word;
    };
    static constexpr Step steps[] = {{1e3, "KB"}, {1e6, "MB"}, {1e9, "GB"}};
    const double value = static_cast<double>(magnitude);
    for (const auto& step : steps) {
        const double scaled = value / step.size;
        // Move up a unit when the rounded figure would read 1000.00 or more.
        if (std::string(step.word) == "GB" || scaled < 999.995) return sign + number(scaled, 2) + " " + step.word;
    }
    return {};
}

std::string speedText(std::uint64_t bytesPerPeriod) {
    const std::uint64_t perSecond = bytesPerPeriod / 3;
    const auto clamped = perSecond > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
                             ? std::numeric_limits<std::int64_t>::max()
                             : static_cast<std::int64_t>(perSecond);
    return byteCountText(clamped) + "/" + secWord();
}

const std::string& gbWord() { return Localized::GB(); }
const std::string& mbWord() { return Localized::MB(); }
const std::string& secWord() { return Localized::sec(); }

std::string zeroGigabytes() { return "Zero " + gbWord(); }
std::string zeroMegabytes() { return "Zero " + mbWord(); }
std::string zeroSpeed() { return "Zero KB/" + secWord(); }

}  // namespace TextFormat
