#include "statistics/ObserverBrowsers.h"

#include <algorithm>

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
    // A browser in front since start-up is checked as if it had just come forward.
    if (observer->workspace_) {
        if (auto front = observer->workspace_->frontApplication())
            observer->handleActivatedApplication(front, observer->clock_->now());
    }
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
            // The moment of the activation, not of its lookup's answer: the page's span
            // ends and begins where the application's does.
            if (application) self->handleActivatedApplication(application, self->clock_->now());
        })
        .store(workspaceCancellable);
    workspace_->didChangeFrontWindow()
        .sink([self](const FrontWindowChange&) { self->handleFrontWindowChange(); })
        .store(workspaceCancellable);
}

void ObserverBrowsers::handleActivatedApplication(const ActivatedApplication& lookup, IClock::TimePoint at) {
    const std::uint64_t activation = ++activations_;
    auto apply = [self = shared_from_this(), activation, at](const ApplicationLookup::Result& application) {
        if (activation != self->activations_) return;
        self->selectedActivation_ = activation;
        if (!application || !application->executableURL) return;
        self->selectBrowser(*application, at);
    };
    if (lookup->isReady()) {
        apply(lookup->wait());
        return;
    }
    lookup->whenReady([apply](const ApplicationLookup::Result& application) {
        combine::MainQueue::async([apply, application] { apply(application); });
    });
}

void ObserverBrowsers::selectBrowser(const RunningApplication& application, IClock::TimePoint at) {
    const std::string& executable = *application.executableURL;
    const std::string desktopEntry = application.bundleURL.value_or("");
    for (auto& candidate : browsers) {
        if (!::browsers::isApplicationOf(candidate->name(), executable, application.name, desktopEntry)) continue;
        {
            std::lock_guard lock(mutex_);
            browserName = std::string(strings::lastPathComponent(executable));
            browserFileName = desktopEntry.ends_with(".desktop") ? std::string(strings::lastPathComponent(desktopEntry))
                                                                 : candidate->browserFileName();
        }
        forgetPrintedError(*candidate);
        restartFront(candidate, at);
        return;
    }
    BrowsersUrlInfoPtr record;
    std::shared_ptr<Browser> current;
    {
        std::lock_guard lock(mutex_);
        record = closeCurrentUrlSpan(at);
        currentUrl.reset();
        currentUrlBrowser = nullptr;
        frontSince.reset();
        current = std::exchange(browser, nullptr);
    }
    if (record) didChangeBrowsersUrlInfo_.send(record);
    // Its no address finds no page open any more.
    if (current) current->stopMonitoringUrl();
}

void ObserverBrowsers::restartFront(const std::shared_ptr<Browser>& candidate, IClock::TimePoint at) {
    BrowsersUrlInfoPtr record;
    {
        std::lock_guard lock(mutex_);
        // The page in front until now ends here, whichever browser showed it.
        record = closeCurrentUrlSpan(at);
        currentUrl.reset();
        currentUrlBrowser = nullptr;
        frontSince.reset();
        browser = candidate;
        restarting = candidate.get();
    }
    if (record) didChangeBrowsersUrlInfo_.send(record);
    // Outside the lock: the stop's no address comes back through it (and is dropped).
    if (candidate->isPolling()) candidate->stopMonitoringUrl();
    {
        std::lock_guard lock(mutex_);
        restarting = nullptr;
        if (browser == candidate) frontSince = at;
    }
    candidate->startMonitoringUrl();
}

void ObserverBrowsers::handleFrontWindowChange() {
    // The same process in front again: what it shows is read anew, as at an activation.
    // While an activation's lookup is under way, its answer decides instead.
    if (selectedActivation_ != activations_) return;
    auto at = clock_->now();
    std::shared_ptr<Browser> current;
    {
        std::lock_guard lock(mutex_);
        current = browser;
    }
    if (!current) return;
    forgetPrintedError(*current);
    restartFront(current, at);
}

void ObserverBrowsers::forgetPrintedError(const Browser& monitor) {
    auto& printed = *printedErrors_.at(&monitor);
    std::lock_guard lock(printed.mutex);
    printed.line.clear();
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
        if (monitor == restarting) return;
        bool front = browser.get() == monitor;
        // A browser behind the front one does not touch the front one's page.
        if (currentUrl && currentUrlBrowser != monitor && !front) return;
        auto now = clock_->now();
        record = closeCurrentUrlSpan(now);
        if (url && front) {
            // The first page read since the browser came forward was shown from then on;
            // after that a page starts when it is read.
            auto start = std::min(frontSince.value_or(now), now);
            frontSince.reset();
            timeBeginUsingForCurrentUrl = start;
            timeBeginUnUsingForCurrentUrl = std::max(timeBeginUnUsingForCurrentUrl, start);
            currentUrl = url;
            currentUrlBrowser = monitor;
            currentUrlName = browserName;
            currentUrlFileName = browserFileName;
        } else {
            // The front browser shows no page that can be read: the time until it does is
            // no page's.
            if (front) frontSince.reset();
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
        record = closeCurrentUrlSpan(clock_->now());
    }
    if (record) didChangeBrowsersUrlInfo_.send(record);
}

void ObserverBrowsers::resetUsageClocks() {
    std::lock_guard lock(mutex_);
    auto now = clock_->now();
    timeBeginUnUsingForCurrentUrl = now;
    timeBeginUsingForCurrentUrl = now;
    // Nor does a page still to be read own the locked time.
    if (frontSince) frontSince = now;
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
            record = closeCurrentUrlSpan(now);
            if (frontSince) frontSince = now;
        }
    }
    if (record) didChangeBrowsersUrlInfo_.send(record);
    // The front browser stopped itself when it had no window (minimised); where the layer
    // cannot tell that its window came back, the user's input to it starts it again.
    if (front && !front->isPolling()) restartFront(front, clock_->now());
}

BrowsersUrlInfoPtr ObserverBrowsers::closeCurrentUrlSpan(IClock::TimePoint at) {
    if (!currentUrl) return nullptr;
    // A span that began after `at` (a page read while the activation that ends it was
    // still being looked up) is empty, not negative.
    auto now = std::max(at, timeBeginUsingForCurrentUrl);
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
