#pragma once

#include <functional>

namespace combine {

// The Qt event loop of the application's main thread, seen as a queue.
class MainQueue {
public:
    // Runs work on the main thread's event loop, in the order of the calls.
    static void async(std::function<void()> work);
    static bool isMainThread();
};

}  // namespace combine
