#pragma once

#include <QUrl>
#include <memory>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/clock/IClock.h"
#include "platform/combine/AnyCancellable.h"
#include "platform/dbus/IScreenLockNotifier.h"
#include "platform/x11/IInputMonitor.h"
#include "platform/x11/IWorkspace.h"
#include "statistics/Browser.h"
#include "statistics/IObserverBrowsers.h"

// Cuts the time on web pages into spans. The monitor of a browser is started when that
// browser comes to the front (also at start-up, and when its own window comes back to the
// front) and stopped when an application that is no browser does; a page span ends at the
// next address (or none) from the monitor that found it, the front application or window
// changing, a screen lock, or an input after 300 s or more without counted input.
// Only the front browser's page opens a span, and a span is published under the names of
// the build that showed it. The first page read after the browser came forward is current
// from that moment; other time without such a page is no page's.
class ObserverBrowsers : public IObserverBrowsers, public std::enable_shared_from_this<ObserverBrowsers> {
public:
    // Builds the six monitors on the environment and starts observing at once (main thread).
    static std::shared_ptr<ObserverBrowsers> make(std::shared_ptr<IWorkspace> workspace,
                                                  std::shared_ptr<IInputMonitor> inputMonitor,
                                                  std::shared_ptr<IScreenLockNotifier> screenLock,
                                                  std::shared_ptr<IClock> clock, BrowserEnvironment environment);
    ObserverBrowsers(std::shared_ptr<IWorkspace> workspace, std::shared_ptr<IInputMonitor> inputMonitor,
                     std::shared_ptr<IScreenLockNotifier> screenLock, std::shared_ptr<IClock> clock,
                     const BrowserEnvironment& environment);
    ~ObserverBrowsers() override;

    combine::PassthroughSubject<BrowsersUrlInfoPtr>& didChangeBrowsersUrlInfo() override {
        return didChangeBrowsersUrlInfo_;
    }

private:
    void subscribeToWorkspace();
    // `at`: when the application came to the front.
    void selectBrowser(const RunningApplication& application, IClock::TimePoint at);
    // The browser's window came forward at `at`: the open span ends then, and the page its
    // monitor reads first, started anew, is current from then.
    void restartFront(const std::shared_ptr<Browser>& candidate, IClock::TimePoint at);
    void handleFrontWindowChange();
    // A browser that comes forward prints its errors anew; one restarted by an input does
    // not, or a browser without a window would print at every key press.
    void forgetPrintedError(const Browser& monitor);
    std::uint64_t selectedActivation_ = 0;  // the activation whose lookup answered last; main thread only
    // An activation whose application is known now, or once its lookup answers (back on
    // the main thread); an answer that comes after a later activation is dropped.
    void handleActivatedApplication(const ActivatedApplication& application, IClock::TimePoint at);
    std::uint64_t activations_ = 0;  // main thread only
    void subscribeToScreenLock();
    void subscribeToBrowsers();
    void handleUrlChange(const Browser* monitor, const std::optional<QUrl>& url);
    void publishCurrentUrl();
    void resetUsageClocks();
    void handleUserInput();
    // Closes the open span at `at`; the record to send, if any. Called with mutex_ held.
    BrowsersUrlInfoPtr closeCurrentUrlSpan(IClock::TimePoint at);

    std::shared_ptr<IWorkspace> workspace_;
    std::shared_ptr<IInputMonitor> inputMonitor_;
    std::shared_ptr<IScreenLockNotifier> screenLock_;
    std::shared_ptr<IClock> clock_;

    combine::CancellableSet distributedCancellable;
    combine::CancellableSet workspaceCancellable;
    combine::CancellableSet browserCancellable;

    // Activations, inputs and locks come on the main thread, addresses also on the
    // browsers' polling queues: the lock guards the current browser, page and both clocks.
    // Records are sent after it is released.
    std::mutex mutex_;
    std::shared_ptr<Browser> browser;
    std::vector<std::shared_ptr<Browser>> browsers;
    // The names of the build in front (its executable, its desktop entry's file name).
    std::string browserName;
    std::string browserFileName;
    std::optional<QUrl> currentUrl;
    // The monitor that found the open page and the names of the build that showed it.
    const Browser* currentUrlBrowser = nullptr;
    std::string currentUrlName;
    std::string currentUrlFileName;
    IClock::TimePoint timeBeginUsingForCurrentUrl;
    IClock::TimePoint timeBeginUnUsingForCurrentUrl;
    // When the front browser came forward, while no page of it has been read since; none
    // once its monitor said there is none.
    std::optional<IClock::TimePoint> frontSince;
    // The browser being started anew: what its old polling still sends is dropped.
    const Browser* restarting = nullptr;

    // The error line each browser printed last since its start or its last page: a check
    // failing alike every 2 s (a browser started before accessibility was on) prints once.
    struct PrintedError {
        std::mutex mutex;
        std::string line;
    };
    std::map<const Browser*, std::shared_ptr<PrintedError>> printedErrors_;  // filled at creation

    std::optional<IInputMonitor::Handle> eventMonitoring;
    combine::PassthroughSubject<BrowsersUrlInfoPtr> didChangeBrowsersUrlInfo_;
    const double secondsTimeUnUsing = 300.0;
};
