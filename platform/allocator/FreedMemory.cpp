#include "platform/allocator/FreedMemory.h"

#include <malloc.h>

namespace allocator {

void returnFreedMemoryPromptly() {
    // A fixed bound also keeps the large-block bound at its default of 128 KiB.
    ::mallopt(M_TRIM_THRESHOLD, 128 * 1024);
}

void releaseFreedMemory() {
    ::malloc_trim(0);
}

}  // namespace allocator
