#pragma once

// The category code of a page row, in the order the lists are tested.
enum class UrlCategory { messengers, productivity, shopping, social, video, site };

inline const char* code(UrlCategory category) {
    switch (category) {
        case UrlCategory::messengers: return "IM";
        case UrlCategory::productivity: return "PROD";
        case UrlCategory::shopping: return "SHOP";
        case UrlCategory::social: return "SOCIAL";
        case UrlCategory::video: return "VIDEO";
        case UrlCategory::site: return "SITE";
    }
    return "SITE";
}
