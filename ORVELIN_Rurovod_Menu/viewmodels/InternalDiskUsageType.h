#pragma once

#include <array>
#include <optional>
#include <string>

// One slice kind of the internal disk's usage breakdown.
enum class InternalDiskUsageType { applications, archives, documents, images, music, videos, other, unknown, available };

namespace InternalDiskUsageTypes {

// Every case, in declaration order.
inline constexpr std::array<InternalDiskUsageType, 9> allCases = {
    InternalDiskUsageType::applications, InternalDiskUsageType::archives, InternalDiskUsageType::documents,
    InternalDiskUsageType::images,       InternalDiskUsageType::music,    InternalDiskUsageType::videos,
    InternalDiskUsageType::other,        InternalDiskUsageType::unknown,  InternalDiskUsageType::available};

// RRGGBB without a leading mark; available has no colour.
std::optional<std::string> colorHex(InternalDiskUsageType type);
// The localised category name.
const std::string& title(InternalDiskUsageType type);
// The case name as written in the cached breakdown ("applications" ... "available").
const char* name(InternalDiskUsageType type);
// The case of an exact case name; none for any other text.
std::optional<InternalDiskUsageType> fromName(const std::string& name);

}  // namespace InternalDiskUsageTypes
