#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Reading files that any program of the user can write or replace: settings, desktop
// entries, icons, resource texts, kernel files. Paths are bytes as the system gives them.
namespace files {

enum class Links {
    // A link at the path is refused: files the program also writes, where a link
    // would redirect the next write.
    refuse,
    // A link is followed to what it names: system packages install entries and icons
    // as links. What it names must still be a regular file.
    follow,
};

// The whole of a regular file of at most maxBytes, or nullopt. Never waits on what is
// planted at the path: a FIFO, a device or a socket is refused before it is opened for
// reading, and a file that grows while it is read stops at the bound.
std::optional<std::vector<std::uint8_t>> readRegularFile(const std::string& path, std::size_t maxBytes,
                                                         Links links = Links::refuse);

}  // namespace files
