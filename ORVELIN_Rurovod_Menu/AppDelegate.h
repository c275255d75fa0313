/*
 * Declares the launch and quit hooks. The coordinator is held, and both usage monitors are owned;
 * all three are set at launch, and the monitors are flushed again at quit.
 */
#pragma once

#include <memory>

class ICoordinator;
class MonitoringApplications;
class MonitoringBrowsers;

// Start-up and shut-down of the program.
class AppDelegate {
public:
    AppDelegate();
    ~AppDelegate();

    void applicationDidFinishLaunching();
    void applicationWillTerminate();

private:
    std::shared_ptr<ICoordinator> appCoordinator_;
    std::unique_ptr<MonitoringApplications> monitoringApplications_;
    std::unique_ptr<MonitoringBrowsers> monitoringBrowsers_;
};
