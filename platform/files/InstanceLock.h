#pragma once

#include <string>

// One running copy per lock file: an exclusive flock on the file, held until the process
// ends (the kernel drops it with the process, also after a crash, so nothing is left to
// clean up). Needs no session bus; copies with other lock files do not meet.
namespace instancelock {

enum class Outcome {
    held,      // this process holds the lock now
    taken,     // another process holds it
    unusable,  // the file cannot be opened or locked (no such folder, a link planted there)
};

// Takes the lock without waiting. The descriptor is not passed to the programs this one
// starts, so a helper that outlives it does not keep the lock.
Outcome acquire(const std::string& path);

}  // namespace instancelock
