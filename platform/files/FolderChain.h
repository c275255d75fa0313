#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace files {

// A chain of the program's folders, made and opened one step at a time.
struct FolderChain {
    // The last folder, open (O_PATH is not used: it can be read and written through);
    // -1 when the chain stopped. Closed by the destructor.
    int fd = -1;
    // Empty when the whole chain is there; else the folder where it stopped and why.
    std::string failedPath;
    std::string error;
    // The folders this call made, outermost first.
    std::vector<std::string> made;

    FolderChain() = default;
    ~FolderChain();
    FolderChain(FolderChain&& other) noexcept;
    FolderChain& operator=(FolderChain&&) = delete;
    FolderChain(const FolderChain&) = delete;
    FolderChain& operator=(const FolderChain&) = delete;

    bool ok() const { return fd >= 0; }
};

// Opens start, made with its parents when absent (links on that path are followed: the
// environment or the user's home chose it), then each of names below it, relative to its
// opened parent with O_NOFOLLOW | O_DIRECTORY, made with mode when absent. A link, a file
// or anything else where a folder should be stops the chain: nothing is made or changed
// through it. Only the folders made here get mode set (whatever the umask); existing
// ones keep theirs.
FolderChain openFolderChain(const std::string& start, const std::vector<std::string>& names, mode_t mode);

// Gives the file name in the opened folder exactly mode, when it is a regular file there
// (a link is not followed, a FIFO not waited on). True also when nothing is there; false
// with errno when it is something else or cannot be changed.
bool setFileMode(int folderFd, const std::string& name, mode_t mode);

}  // namespace files
