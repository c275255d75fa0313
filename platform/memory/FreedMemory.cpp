/*
 * Calls glibc's malloc_trim with zero padding, so nothing extra is kept.
 */
#include "platform/memory/FreedMemory.h"

#include <malloc.h>

namespace memory {

void releaseFreedMemory() {
    ::malloc_trim(0);
}

}  // namespace memory
