/*
 * Gives each slice kind its chart colour, its localised title and the name stored in the cached
 * breakdown, and turns a stored name back into its kind. Each function is one switch over all nine
 * cases. The return after each switch is reached only for a value outside the enumerators.
 */
#include "viewmodels/InternalDiskUsageType.h"

#include "core/Localized.h"

namespace InternalDiskUsageTypes {

std::optional<std::string> colorHex(InternalDiskUsageType type) {
    switch (type) {
        case InternalDiskUsageType::applications: return "8CACFF";
        case InternalDiskUsageType::archives: return "FF84E8";
        case InternalDiskUsageType::documents: return "754BD0";
        case InternalDiskUsageType::images: return "FCC994";
        case InternalDiskUsageType::music: return "E398D8";
        case InternalDiskUsageType::videos: return "BDF4F4";
        case InternalDiskUsageType::other: return "C8B6FF";
        case InternalDiskUsageType::unknown: return "CAC6D6";
        case InternalDiskUsageType::available: return std::nullopt;
    }
    return std::nullopt;
}

const std::string& title(InternalDiskUsageType type) {
    switch (type) {
        // Every case has a title, available included, while colorHex gives available none.
        case InternalDiskUsageType::applications: return Localized::catApplications();
        case InternalDiskUsageType::archives: return Localized::catArchives();
        case InternalDiskUsageType::documents: return Localized::catDocuments();
        case InternalDiskUsageType::images: return Localized::catImages();
        case InternalDiskUsageType::music: return Localized::catMusic();
        case InternalDiskUsageType::videos: return Localized::catVideos();
        case InternalDiskUsageType::other: return Localized::catOther();
        case InternalDiskUsageType::unknown: return Localized::catUnknown();
        case InternalDiskUsageType::available: return Localized::catAvailable();
    }
    return Localized::catUnknown();
}

const char* name(InternalDiskUsageType type) {
    switch (type) {
        // These names are the stored form. Changing one makes fromName reject breakdowns that were
        // saved under the old name.
        case InternalDiskUsageType::applications: return "applications";
        case InternalDiskUsageType::archives: return "archives";
        case InternalDiskUsageType::documents: return "documents";
        case InternalDiskUsageType::images: return "images";
        case InternalDiskUsageType::music: return "music";
        case InternalDiskUsageType::videos: return "videos";
        case InternalDiskUsageType::other: return "other";
        case InternalDiskUsageType::unknown: return "unknown";
        case InternalDiskUsageType::available: return "available";
    }
    return "unknown";
}

std::optional<InternalDiskUsageType> fromName(const std::string& text) {
    // A linear scan of the nine cases through name, so fromName(name(t)) gives t for every t. The
    // comparison is exact and case-sensitive, so "Music" gives none.
    for (auto type : allCases) {
        if (text == name(type)) return type;
    }
    return std::nullopt;
}

}  // namespace InternalDiskUsageTypes
