#include <gtest/gtest.h>

#include <thread>

#include "BrowserFakes.h"
#include "statistics/Browser.h"
#include "statistics/DispatchPollingTimer.h"
#include "support/TestSupport.h"

using namespace browserfakes;

// On the real timer: the first check runs on the timer's own queue, and a check that finds
// no window stops its own polling there, dropping the timer and its queue from inside it.
TEST(DispatchPollingTimer, ACheckStopsItsOwnPollingOnItsQueue) {
    FakeEnvironment fakes;
    BrowserEnvironment environment = fakes.environment();
    environment.makeTimer = [](const std::string& label) { return std::make_shared<DispatchPollingTimer>(label); };
    auto browser = Browser::make(BrowserType::chrome, environment);

    std::mutex mutex;
    std::vector<std::thread::id> errorThreads, stopThreads;
    combine::CancellableSet subscriptions;
    browser->onError().sink([&](const AppError&) {
        std::lock_guard lock(mutex);
        errorThreads.push_back(std::this_thread::get_id());
    }).store(subscriptions);
    browser->url().sink([&](const std::optional<QUrl>&) {
        std::lock_guard lock(mutex);
        stopThreads.push_back(std::this_thread::get_id());
    }).store(subscriptions);

    browser->startMonitoringUrl();
    ASSERT_TRUE(testsupport::waitUntil([&] {
        std::lock_guard lock(mutex);
        return !errorThreads.empty();
    }, 6000));
    EXPECT_FALSE(browser->isPolling());
    std::lock_guard lock(mutex);
    ASSERT_EQ(errorThreads.size(), 1u);
    EXPECT_NE(errorThreads[0], std::this_thread::get_id());
    ASSERT_EQ(stopThreads.size(), 2u);  // the value at subscription, then the stop's
    EXPECT_EQ(stopThreads[1], errorThreads[0]);
}
