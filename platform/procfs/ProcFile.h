#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace procfs {

// Reads up to size-1 bytes of a small kernel file into buffer, zero-terminated, without
// allocating: the samplers read these every tick. Returns the byte count, or -1.
long readInto(const std::string& path, char* buffer, std::size_t size);

// The whole of a kernel file that can grow long (one line per interface), read to its end
// as the kernel makes it; none when it cannot be read or runs past `limit` bytes.
std::optional<std::string> readAll(const std::string& path, std::size_t limit);

// The whole of a small system file (mount table, sysfs attribute, os-release); empty when
// it cannot be read.
std::string readWhole(const std::string& path);

}  // namespace procfs
