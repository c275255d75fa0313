#include "statistics/ObserverApplications.h"


#include "statistics/OVApplicationInfo.h"
#include "platform/strings/Strings.h"

ObserverApplications::ObserverApplications(std::shared_ptr<IWorkspace> workspace,
                                           std::shared_ptr<IInputMonitor> inputMonitor,
                                           std::shared_ptr<IScreenLockNotifier> screenLock,
                                           std::shared_ptr<IClock> clock)
    : workspace_(std::move(workspace)),
      inputMonitor_(std::move(inputMonitor)),
      screenLock_(std::move(screenLock)),
      clock_(std::move(clock)) {
    auto now = clock_->now();
    timeBeginUsingForCurrentApplication = now;
    timeBeginUnUsingForCurrentApplication = now;
}

std::shared_ptr<ObserverApplications> ObserverApplications::make(std::shared_ptr<IWorkspace> workspace,
                                                                  std::shared_ptr<IInputMonitor> inputMonitor,
                                                                  std::shared_ptr<IScreenLockNotifier> screenLock,
                                                                  std::shared_ptr<IClock> clock) {
    auto observer = std::make_shared<ObserverApplications>(std::move(workspace), std::move(inputMonitor),
                                                           std::move(screenLock), std::move(clock));
    observer->subscribeToWorkspace();
    // The program at the front since start-up owns the first span, not the first one
    // activated after it.
    if (observer->workspace_) observer->currentUsingApplication = observer->workspace_->frontApplication();
    if (!observer->eventMonitoring && observer->inputMonitor_) {
        // The handler holds the observer strongly: it lives for the whole run.
        observer->eventMonitoring = observer->inputMonitor_->addGlobalMonitor([observer] { observer->handleUserInput(); });
    }
    observer->subscribeToScreenLock();
    return observer;
}

ObserverApplications::~ObserverApplications() {
    didChangeApplication_.sendCompletion();
    unsubscribeWorkspace();
    removeEventMonitor();
    unsubscribeDistributed();
}

void ObserverApplications::subscribeToWorkspace() {
    if (!workspace_) return;
    auto self = shared_from_this();
    workspace_->didActivateApplication()
        .sink([self](const std::optional<RunningApplication>& application) {
            if (application) self->handleActivatedApplication(*application);
        })
        .store(workspaceCancellable);
}

void ObserverApplications::subscribeToScreenLock() {
    if (!screenLock_) return;
    auto self = shared_from_this();
    screenLock_->screenIsLocked().sink([self](const ScreenLockNotification&) { self->publishCurrentApplication(); })
        .store(distributedCancellable);
    screenLock_->screenIsUnlocked().sink([self](const ScreenLockNotification&) { self->resetUsageClocks(); })
        .store(distributedCancellable);
}

void ObserverApplications::handleActivatedApplication(const RunningApplication& application) {
    publishCurrentApplication();
    currentUsingApplication = application;
}

void ObserverApplications::handleUserInput() {
    // Runs for every press anywhere: below the threshold only the clock is read.
    auto now = clock_->now();
    if (secondsBetween(timeBeginUnUsingForCurrentApplication, now) < secondsTimeUnUsing) {
        timeBeginUnUsingForCurrentApplication = now;
        return;
    }
    publishCurrentApplication();
}

void ObserverApplications::publishCurrentApplication() {
    if (!currentUsingApplication) return;
    auto now = clock_->now();
    double useTime = secondsBetween(timeBeginUsingForCurrentApplication, now);
    double idle = secondsBetween(timeBeginUnUsingForCurrentApplication, now);
    double nonUseTime = idle >= secondsTimeUnUsing ? idle - secondsTimeUnUsing : 0.0;
    timeBeginUsingForCurrentApplication = now;
    timeBeginUnUsingForCurrentApplication = now;

    const auto& application = *currentUsingApplication;
    if (!application.executableURL || !application.bundleURL) return;
    auto info = std::make_shared<OVApplicationInfo>(std::string(strings::lastPathComponent(*application.executableURL)),
                                                    std::string(strings::lastPathComponent(*application.bundleURL)),
                                                    application.icon,
                                                    useTime, nonUseTime);
    didChangeApplication_.send(info);
}

void ObserverApplications::resetUsageClocks() {
    auto now = clock_->now();
    timeBeginUnUsingForCurrentApplication = now;
    timeBeginUsingForCurrentApplication = now;
}

void ObserverApplications::unsubscribeWorkspace() { combine::cancelAll(workspaceCancellable); }

void ObserverApplications::removeEventMonitor() {
    if (eventMonitoring && inputMonitor_) inputMonitor_->removeMonitor(*eventMonitoring);
    eventMonitoring.reset();
}

void ObserverApplications::unsubscribeDistributed() { combine::cancelAll(distributedCancellable); }
