#pragma once

#include <string_view>

namespace strings {

// What follows the last '/': the whole text when it has none, empty when it ends with one.
// Bytes are kept as they are (a file name need not be UTF-8); nothing is resolved.
std::string_view lastPathComponent(std::string_view path);

// The text without blanks (space, tab, CR, LF) at either end.
std::string_view trimmed(std::string_view text);

}  // namespace strings
