#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace files {

// Writes the bytes to path whole or not at all, with the given mode whatever the umask:
// a private temporary file (created exclusively) in the same folder is renamed over the
// target, so a link planted at the target is replaced, never followed. replaceExisting
// false keeps anything already at the target, a dangling link included.
bool writeFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes, unsigned mode,
                         bool replaceExisting = true);

}  // namespace files
