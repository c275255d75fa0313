#pragma once

#include "platform/files/FileSearch.h"

namespace files {

// Walks the tree with several threads sharing one stack of folders to read. Only the
// found files and the folders are allocated; every other entry is judged from its
// directory entry and one statx. Symbolic links are not followed; folders that
// cannot be read are passed over. stop is checked at every entry.
class ParallelFileSearch : public IFileSearch {
public:
    explicit ParallelFileSearch(unsigned threads = 0);  // 0: one per processor, 2 to 16
    FileSearchResult search(const FileSearchQuery& query, const std::atomic<bool>& stop) override;

private:
    unsigned threads_;
};

}  // namespace files
