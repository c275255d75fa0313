#pragma once

namespace memory {

// Hands the allocator's freed but kept pages (of every thread's arena) back to the
// system. Takes a few milliseconds on a large heap: call it off the main thread.
void releaseFreedMemory();

}  // namespace memory
