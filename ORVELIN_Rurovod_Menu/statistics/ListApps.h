#pragma once

#include <string>
#include <vector>

// The keys of the application category resource "cat_apps".
struct ListApps {
    static inline const char* const resource = "cat_apps";
    static const std::vector<std::string>& keys() {
        static const std::vector<std::string> k{"im", "developer", "productivity", "utilities"};
        return k;
    }
};
