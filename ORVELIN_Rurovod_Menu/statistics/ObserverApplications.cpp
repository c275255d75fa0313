#include "statistics/ObserverApplications.h"


#include "statistics/OVApplicationInfo.h"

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
    if (observer->workspace_) {
        auto front = observer->workspace_->frontApplication();
        if (front && !(front->isReady() && !front->wait())) observer->currentUsingApplication = std::move(front);
    }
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
        .sink([self](const ActivatedApplication& application) {
            // Known already to be no application: as if nothing was activated.
            if (!application || (application->isReady() && !application->wait())) return;
            self->handleActivatedApplication(application);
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

void ObserverApplications::handleActivatedApplication(ActivatedApplication application) {
    publishCurrentApplication();
    currentUsingApplication = std::move(application);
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

    // A span whose application is still looked up goes out now, with the times cut here;
    // the recorder waits for the answer off the main thread and drops the span then when
    // the application turns out to have no executable or bundle.
    if (currentUsingApplication->isReady()) {
        const auto& application = currentUsingApplication->wait();
        if (!application || !application->executableURL || !application->bundleURL) return;
    }
    didChangeApplication_.send(std::make_shared<OVApplicationInfo>(currentUsingApplication, useTime, nonUseTime));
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
