#pragma once

#include <cstddef>
#include <string>

namespace procfs {

// Reads up to size-1 bytes of a small kernel file into buffer, zero-terminated, without
// allocating: the samplers read these every tick. Returns the byte count, or -1.
long readInto(const std::string& path, char* buffer, std::size_t size);

// The whole of a small system file (mount table, sysfs attribute, os-release); empty when
// it cannot be read.
std::string readWhole(const std::string& path);

}  // namespace procfs
