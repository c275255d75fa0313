#pragma once

#include <string>
#include <vector>

// The keys of the site category resource "cat_urls".
struct ListUrls {
    static inline const char* const resource = "cat_urls";
    static const std::vector<std::string>& keys() {
        static const std::vector<std::string> k{"messengers", "shopping", "social", "video", "productivity"};
        return k;
    }
};
