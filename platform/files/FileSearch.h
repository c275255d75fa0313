#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace files {

struct FoundFile {
    std::string path;
    // The file's size, or the space it takes on disk when that is less (sparse files).
    std::int64_t size = 0;
};

// Regular files on the file system of root (its btrfs subvolumes included), not crossing
// into other file systems, larger than minimumSize bytes, whose content was last
// modified before modifiedBefore. A folder shown again by a mount (a bind mount below
// root) is read once.
struct FileSearchQuery {
    std::string root = "/";
    std::int64_t minimumSize = 102400;
    std::chrono::system_clock::time_point modifiedBefore;
};

struct FileSearchResult {
    enum class Status { finished, stopped, failed };  // failed: root could not be read
    Status status = Status::failed;
    std::vector<FoundFile> files;
};

class IFileSearch {
public:
    virtual ~IFileSearch() = default;
    // Runs on the calling thread until done, or until stop turns true.
    virtual FileSearchResult search(const FileSearchQuery& query, const std::atomic<bool>& stop) = 0;
};

}  // namespace files
