#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

// A category resource: a JSON object whose every required key holds an array of texts.
// A missing key or a non-text element means the file does not decode at all.
using CategoryList = std::map<std::string, std::vector<std::string>>;

std::optional<CategoryList> decodeCategoryList(const std::string& resourceName, const std::vector<std::string>& keys);

// True when the list under key of the freshly read resource holds text exactly.
bool categoryListContains(const std::string& resourceName, const std::vector<std::string>& keys,
                          const std::string& key, const std::string& text);
