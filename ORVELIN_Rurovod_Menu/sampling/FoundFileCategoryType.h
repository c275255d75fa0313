#pragma once

#include <array>

// The kinds of file the categoriser totals, in their published order.
enum class FoundFileCategoryType { apps, archives, documents, images, music, videos, unknown };

inline constexpr std::array<FoundFileCategoryType, 7> allFoundFileCategoryTypes() {
    return {FoundFileCategoryType::apps,  FoundFileCategoryType::archives, FoundFileCategoryType::documents,
            FoundFileCategoryType::images, FoundFileCategoryType::music,   FoundFileCategoryType::videos,
            FoundFileCategoryType::unknown};
}
