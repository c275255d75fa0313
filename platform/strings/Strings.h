#pragma once

#include <string>
#include <string_view>

namespace strings {

// What follows the last '/': the whole text when it has none, empty when it ends with one.
// Bytes are kept as they are (a file name need not be UTF-8); nothing is resolved.
std::string_view lastPathComponent(std::string_view path);

// The text without blanks (space, tab, CR, LF) at either end.
std::string_view trimmed(std::string_view text);

// The bytes as valid UTF-8: each ill-formed sequence (a stray byte, a cut or overlong
// sequence, a surrogate, a code point past U+10FFFF) becomes U+FFFD, one per maximal
// ill-formed part as Unicode recommends; valid text comes back unchanged.
std::string validUtf8(std::string_view bytes);

}  // namespace strings
