#pragma once

namespace allocator {

// Makes every free() give a heap's freed top back to the system once it exceeds 128 KiB,
// in the worker threads' arenas too. The allocator otherwise raises that bound after
// freeing one large block (up to 64 MiB), and a thread's arena keeps what the thread
// freed: the file scan's threads left megabytes behind that way. Call once, at start.
void returnFreedMemoryPromptly();

// Hands the allocator's freed but kept pages (of every thread's arena) back to the
// system. Takes a few milliseconds on a large heap: call it off the main thread.
void releaseFreedMemory();

}  // namespace allocator
