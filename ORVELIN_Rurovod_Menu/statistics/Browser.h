#pragma once

#include <QUrl>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "core/AppError.h"
#include "platform/combine/CurrentValueSubject.h"
#include "platform/combine/PassthroughSubject.h"
#include "statistics/BrowserEnvironment.h"
#include "statistics/BrowserType.h"

// Watches one browser, whichever of its builds runs (`name` is the one its script names):
// while started it checks at once and then every 2 s, on a queue of its own, which
// page the browser's front window shows, and publishes the address when it changes.
// Every failed check goes out on `onError`; a missing window or script also stops polling,
// and two unreadable pages in a row publish no address.
class Browser : public std::enable_shared_from_this<Browser> {
public:
    static std::shared_ptr<Browser> make(BrowserType type, BrowserEnvironment environment);
    ~Browser();
    Browser(const Browser&) = delete;
    Browser& operator=(const Browser&) = delete;

    BrowserType type() const { return type_; }
    const std::string& name() const { return name_; }
    const std::string& browserFileName() const { return browserFileName_; }

    // The page last found in the front window; no address while stopped. Subscribers get
    // the current value at once, then every value on the thread that sets it.
    const combine::CurrentValueSubject<std::optional<QUrl>>& url() const { return url_; }
    const combine::PassthroughSubject<AppError>& onError() const { return onError_; }

    // Main thread. Starting again ends the running polling first (its page is sent as
    // no address, so the first new check finds it again).
    void startMonitoringUrl();
    // Sets the address to none, also when not polling, and ends polling.
    void stopMonitoringUrl();

    bool isPolling() const;

private:
    Browser(BrowserType type, BrowserEnvironment environment);

    void checkCurrentUrl(std::uint64_t generation);
    bool isWindowExists();
    void fail(std::uint64_t generation, AppError::Errors::Browser error);
    // A check could not read the front page. At the second such check in a row the held
    // address goes (polling goes on), so the time until a page is read again is no page's,
    // and that page is sent anew.
    void checkFailed(std::uint64_t generation);
    // Ends polling and sends no address, unless `generation` names a timer already replaced.
    void stop(std::optional<std::uint64_t> generation);

    BrowserType type_;
    std::string name_;
    std::string browserFileName_;
    BrowserEnvironment environment_;

    combine::CurrentValueSubject<std::optional<QUrl>> url_{std::nullopt};
    combine::PassthroughSubject<AppError> onError_;
    std::optional<std::string> urlScriptForMonitoringUrl_;
    std::atomic<bool> isDetectUrl_{false};

    // Serialises the setting of `url_` between the main thread's stops and the checks, so
    // a check of a timer that was stopped meanwhile cannot put an address back.
    std::mutex urlMutex_;
    std::string urlText_;  // the text the held address was parsed from (guarded by urlMutex_)
    int failedChecks_ = 0;  // unreadable checks in a row since the last read (guarded by urlMutex_)

    mutable std::mutex timerMutex_;  // guards the two fields below
    std::shared_ptr<IPollingTimer> timerUrlMonitoring_;
    std::uint64_t generation_ = 0;  // counts the timers started
};
