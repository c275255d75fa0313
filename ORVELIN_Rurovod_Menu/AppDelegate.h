#pragma once

#include <memory>

class ICoordinator;

// Start-up and shut-down of the program.
class AppDelegate {
public:
    void applicationDidFinishLaunching();
    void applicationWillTerminate();

private:
    std::shared_ptr<ICoordinator> appCoordinator_;
};
