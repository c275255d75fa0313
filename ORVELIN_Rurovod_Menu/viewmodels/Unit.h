/*
 * Maps each byte unit to its size: the lower-case units are powers of 1024 and the upper-case ones
 * powers of 1000. fromRawValue searches the units for an exact size.
 */
#pragma once

#include <optional>

// Byte units with their sizes in bytes.
enum class Unit { byte, kilobyte, megabyte, gigabyte, KB, MB, GB };

namespace Units {

constexpr double rawValue(Unit unit) {
    switch (unit) {
        case Unit::byte: return 1;
        case Unit::kilobyte: return 1024;
        case Unit::megabyte: return 1048576;
        case Unit::gigabyte: return 1073741824;
        case Unit::KB: return 1000;
        case Unit::MB: return 1000000;
        case Unit::GB: return 1000000000;
    }
    // Reached only for a value cast to Unit outside the seven enumerators.
    return 0;
}

constexpr std::optional<Unit> fromRawValue(double value) {
    for (Unit unit : {Unit::byte, Unit::kilobyte, Unit::megabyte, Unit::gigabyte, Unit::KB, Unit::MB, Unit::GB}) {
        if (rawValue(unit) == value) return unit;
    }
    return std::nullopt;
}

}  // namespace Units
