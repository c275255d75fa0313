#pragma once

#include <memory>
#include <optional>

#include "platform/clock/IClock.h"
#include "platform/combine/AnyCancellable.h"
#include "platform/dbus/IScreenLockNotifier.h"
#include "platform/x11/IInputMonitor.h"
#include "platform/x11/IWorkspace.h"
#include "statistics/IObserverApplications.h"

// Cuts the front application's time into usage spans: a span ends at the next
// activation, screen lock, or input after 300 s or more without counted input, and its
// non-use time is the idle part beyond those 300 s.
class ObserverApplications : public IObserverApplications, public std::enable_shared_from_this<ObserverApplications> {
public:
    // Starts observing at once. Every entry point runs on the main thread.
    static std::shared_ptr<ObserverApplications> make(std::shared_ptr<IWorkspace> workspace,
                                                      std::shared_ptr<IInputMonitor> inputMonitor,
                                                      std::shared_ptr<IScreenLockNotifier> screenLock,
                                                      std::shared_ptr<IClock> clock);
    ~ObserverApplications() override;

    combine::PassthroughSubject<ApplicationInfoPtr>& didChangeApplication() override { return didChangeApplication_; }

    ObserverApplications(std::shared_ptr<IWorkspace> workspace, std::shared_ptr<IInputMonitor> inputMonitor,
                         std::shared_ptr<IScreenLockNotifier> screenLock, std::shared_ptr<IClock> clock);

private:
    void subscribeToWorkspace();
    void subscribeToScreenLock();
    void handleActivatedApplication(ActivatedApplication application);
    void handleUserInput();
    void publishCurrentApplication();
    void resetUsageClocks();
    void unsubscribeWorkspace();
    void removeEventMonitor();
    void unsubscribeDistributed();

    std::shared_ptr<IWorkspace> workspace_;
    std::shared_ptr<IInputMonitor> inputMonitor_;
    std::shared_ptr<IScreenLockNotifier> screenLock_;
    std::shared_ptr<IClock> clock_;

    combine::CancellableSet workspaceCancellable;
    combine::CancellableSet distributedCancellable;
    IClock::TimePoint timeBeginUsingForCurrentApplication;
    IClock::TimePoint timeBeginUnUsingForCurrentApplication;
    // The application as the workspace reported it; what it is may still be looked up.
    ActivatedApplication currentUsingApplication;
    std::optional<IInputMonitor::Handle> eventMonitoring;
    combine::PassthroughSubject<ApplicationInfoPtr> didChangeApplication_;
    const double secondsTimeUnUsing = 300.0;
};
