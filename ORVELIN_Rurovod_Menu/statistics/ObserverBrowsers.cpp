#include "statistics/ObserverBrowsers.h"

#include "platform/combine/MainQueue.h"


#include "core/DebugPrint.h"
#include "platform/browsers/BrowserExecutables.h"
#include "statistics/OVBrowsersUrlInfo.h"
#include "statistics/UrlDomain.h"
#include "platform/strings/Strings.h"

ObserverBrowsers::ObserverBrowsers(std::shared_ptr<IWorkspace> workspace, std::shared_ptr<IInputMonitor> inputMonitor,
                                   std::shared_ptr<IScreenLockNotifier> screenLock, std::shared_ptr<IClock> clock,
                                   const BrowserEnvironment& environment)
    : workspace_(std::move(workspace)),
      inputMonitor_(std::move(inputMonitor)),
      screenLock_(std::move(screenLock)),
      clock_(std::move(clock)) {
    for (BrowserType type : BrowserTypes::allCases) browsers.push_back(Browser::make(type, environment));
    auto now = clock_->now();
    timeBeginUsingForCurrentUrl = now;
    timeBeginUnUsingForCurrentUrl = now;
}

std::shared_ptr<ObserverBrowsers> ObserverBrowsers::make(std::shared_ptr<IWorkspace> workspace,
                                                          std::shared_ptr<IInputMonitor> inputMonitor,
                                                          std::shared_ptr<IScreenLockNotifier> screenLock,
                                                          std::shared_ptr<IClock> clock, BrowserEnvironment environment) {
    auto observer = std::make_shared<ObserverBrowsers>(std::move(workspace), std::move(inputMonitor),
                                                       std::move(screenLock), std::move(clock), environment);
    observer->subscribeToWorkspace();
    observer->subscribeToScreenLock();
    if (!observer->eventMonitoring && observer->inputMonitor_) {
        // The handler holds the observer strongly: it lives for the whole run.
        observer->eventMonitoring = observer->inputMonitor_->addGlobalMonitor([observer] { observer->handleUserInput(); });
    }
    observer->subscribeToBrowsers();
    return observer;
}

ObserverBrowsers::~ObserverBrowsers() {
    didChangeBrowsersUrlInfo_.sendCompletion();
    combine::cancelAll(distributedCancellable);
    combine::cancelAll(workspaceCancellable);
    combine::cancelAll(browserCancellable);
    if (eventMonitoring && inputMonitor_) inputMonitor_->removeMonitor(*eventMonitoring);
    eventMonitoring.reset();
    // A polling timer holds its browser: stopping breaks that hold.
    for (auto& monitor : browsers) monitor->stopMonitoringUrl();
}

void ObserverBrowsers::subscribeToWorkspace() {
    if (!workspace_) return;
    auto self = shared_from_this();
    workspace_->didActivateApplication()
        .sink([self](const ActivatedApplication& application) {
            if (application) self->handleActivatedApplication(application);
        })
        .store(workspaceCancellable);
}

void ObserverBrowsers::handleActivatedApplication(const ActivatedApplication& lookup) {
    const std::uint64_t activation = ++activations_;
    auto apply = [self = shared_from_this(), activation](const ApplicationLookup::Result& application) {
        if (activation != self->activations_ || !application || !application->executableURL) return;
        self->selectBrowser(*application);
    };
    if (lookup->isReady()) {
        apply(lookup->wait());
        return;
    }
    lookup->whenReady([apply](const ApplicationLookup::Result& application) {
        combine::MainQueue::async([apply, application] { apply(application); });
    });
}

void ObserverBrowsers::selectBrowser(const RunningApplication& application) {
    const std::string& executable = *application.executableURL;
    const std::string desktopEntry = application.bundleURL.value_or("");
    for (auto& candidate : browsers) {
        if (!::browsers::isApplicationOf(candidate->name(), executable, application.name, desktopEntry)) continue;
        BrowsersUrlInfoPtr record;
        {
            std::lock_guard lock(mutex_);
            // Another browser's page is no longer in front: its span ends here, under its names.
            if (currentUrl && currentUrlBrowser != candidate.get()) {
                record = closeCurrentUrlSpan();
                currentUrl.reset();
                currentUrlBrowser = nullptr;
            }
            browser = candidate;
            browserName = std::string(strings::lastPathComponent(executable));
            browserFileName = desktopEntry.ends_with(".desktop") ? std::string(strings::lastPathComponent(desktopEntry))
                                                                 : candidate->browserFileName();
        }
        if (record) didChangeBrowsersUrlInfo_.send(record);
        {
            std::lock_guard printed(printedErrors_.at(candidate.get())->mutex);
            printedErrors_.at(candidate.get())->line.clear();
        }
        // Outside the lock: a restart sends no address, which comes back through it.
        candidate->startMonitoringUrl();
        return;
    }
    std::shared_ptr<Browser> current;
    {
        std::lock_guard lock(mutex_);
        current = browser;
    }
    // The stop sends no address, which closes the open span under this browser's names.
    if (current) current->stopMonitoringUrl();
    std::lock_guard lock(mutex_);
    browser.reset();
}

void ObserverBrowsers::subscribeToScreenLock() {
    if (!screenLock_) return;
    auto self = shared_from_this();
    screenLock_->screenIsLocked().sink([self](const ScreenLockNotification&) { self->publishCurrentUrl(); })
        .store(distributedCancellable);
    screenLock_->screenIsUnlocked().sink([self](const ScreenLockNotification&) { self->resetUsageClocks(); })
        .store(distributedCancellable);
}

void ObserverBrowsers::subscribeToBrowsers() {
    auto self = shared_from_this();
    for (auto& monitor : browsers) {
        std::string name = monitor->name();
        auto printed = std::make_shared<PrintedError>();
        printedErrors_[monitor.get()] = printed;
        monitor->onError()
            .sink([name, printed](const AppError& error) {
                std::string line = "Browser " + name + " error: " + error.debugDescription();
                std::lock_guard lock(printed->mutex);
                if (line == printed->line) return;
                printed->line = line;
                debugPrint(line);
            })
            .store(browserCancellable);
        const Browser* source = monitor.get();
        monitor->url()
            .sink([self, printed, source](const std::optional<QUrl>& url) {
                if (url) {
                    std::lock_guard lock(printed->mutex);
                    printed->line.clear();
                }
                self->handleUrlChange(source, url);
            })
            .store(browserCancellable);
    }
}

void ObserverBrowsers::handleUrlChange(const Browser* monitor, const std::optional<QUrl>& url) {
    BrowsersUrlInfoPtr record;
    {
        std::lock_guard lock(mutex_);
        bool front = browser.get() == monitor;
        // A browser behind the front one does not touch the front one's page.
        if (currentUrl && currentUrlBrowser != monitor && !front) return;
        record = closeCurrentUrlSpan();
        if (url && front) {
            // The span starts now: the time before it, without a page, is no page's.
            auto now = clock_->now();
            timeBeginUsingForCurrentUrl = now;
            timeBeginUnUsingForCurrentUrl = now;
            currentUrl = url;
            currentUrlBrowser = monitor;
            currentUrlName = browserName;
            currentUrlFileName = browserFileName;
        } else {
            currentUrl.reset();
            currentUrlBrowser = nullptr;
        }
    }
    if (record) didChangeBrowsersUrlInfo_.send(record);
}

void ObserverBrowsers::publishCurrentUrl() {
    BrowsersUrlInfoPtr record;
    {
        std::lock_guard lock(mutex_);
        record = closeCurrentUrlSpan();
    }
    if (record) didChangeBrowsersUrlInfo_.send(record);
}

void ObserverBrowsers::resetUsageClocks() {
    std::lock_guard lock(mutex_);
    auto now = clock_->now();
    timeBeginUnUsingForCurrentUrl = now;
    timeBeginUsingForCurrentUrl = now;
}

void ObserverBrowsers::handleUserInput() {
    BrowsersUrlInfoPtr record;
    std::shared_ptr<Browser> front;
    {
        std::lock_guard lock(mutex_);
        front = browser;
        auto now = clock_->now();
        if (secondsBetween(timeBeginUnUsingForCurrentUrl, now) < secondsTimeUnUsing) {
            timeBeginUnUsingForCurrentUrl = now;
        } else {
            record = closeCurrentUrlSpan();
        }
    }
    if (record) didChangeBrowsersUrlInfo_.send(record);
    // The front browser stopped itself when it had no window (minimised); coming back shows
    // the same process, which is no activation. The user's input to it starts it again.
    if (front && !front->isPolling()) front->startMonitoringUrl();
}

BrowsersUrlInfoPtr ObserverBrowsers::closeCurrentUrlSpan() {
    if (!currentUrl) return nullptr;
    auto now = clock_->now();
    double useTime = secondsBetween(timeBeginUsingForCurrentUrl, now);
    double idle = secondsBetween(timeBeginUnUsingForCurrentUrl, now);
    double nonUseTime = idle >= secondsTimeUnUsing ? idle - secondsTimeUnUsing : 0.0;
    timeBeginUsingForCurrentUrl = now;
    timeBeginUnUsingForCurrentUrl = now;

    QString scheme = currentUrl->scheme();
    if (scheme == QLatin1String("chrome") || scheme == QLatin1String("favorites")) return nullptr;
    if (urlDomain(*currentUrl).empty()) return nullptr;
    return std::make_shared<OVBrowsersUrlInfo>(*currentUrl, currentUrlName, currentUrlFileName, useTime, nonUseTime);
}
