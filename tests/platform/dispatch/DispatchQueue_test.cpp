#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <chrono>
#include <mutex>
#include <pthread.h>
#include <string>
#include <thread>
#include <vector>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/DispatchSourceTimer.h"

using namespace std::chrono_literals;
using dispatch::Clock;
using dispatch::DispatchQueue;
using dispatch::DispatchSourceTimer;

TEST(DispatchQueue, RunsItemsOneAtATimeInOrderOffTheCallingThread) {
    DispatchQueue queue("com.test.serial");
    std::vector<int> order;
    std::atomic<int> running{0};
    bool overlapped = false;
    std::thread::id worker;
    for (int i = 0; i < 100; ++i) {
        queue.async([&, i] {
            if (running.fetch_add(1) != 0) overlapped = true;
            order.push_back(i);
            worker = std::this_thread::get_id();
            running.fetch_sub(1);
        });
    }
    queue.sync([] {});
    EXPECT_FALSE(overlapped);
    ASSERT_EQ(order.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(order[i], i);
    EXPECT_NE(worker, std::this_thread::get_id());
}

TEST(DispatchQueue, ItsThreadIsNamedAfterItsRoleCutToFifteenCharacters) {
    auto nameOn = [](DispatchQueue& queue) {
        char name[32] = {};
        queue.sync([&] { pthread_getname_np(pthread_self(), name, sizeof name); });
        return std::string(name);
    };
    struct Row {
        const char* label;
        const char* role;
        const char* expected;
    };
    const Row rows[] = {
        {"com.test.role", "sampler.cpu", "sampler.cpu"},
        {"com.test.default", "", "com.test.defaul"},
        {"com.test.long", "a role longer than fifteen", "a role longer t"},
    };
    for (const auto& row : rows) {
        DispatchQueue queue(row.label, row.role);
        EXPECT_EQ(nameOn(queue), row.expected) << row.label;
    }
    DispatchQueue renamed("com.test.renamed", "before");
    renamed.setThreadName("after");
    EXPECT_EQ(nameOn(renamed), "after");
}

TEST(DispatchQueue, DelayedItemsRunByDueTime) {
    DispatchQueue queue("com.test.delayed");
    std::vector<int> order;
    std::mutex m;
    auto now = Clock::now();
    queue.asyncAt(now + 60ms, [&] { std::lock_guard l(m); order.push_back(2); });
    queue.asyncAt(now + 20ms, [&] { std::lock_guard l(m); order.push_back(1); });
    std::this_thread::sleep_for(120ms);
    queue.sync([] {});
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST(DispatchSourceTimer, FiresFirstAfterTheDeadlineThenEveryInterval) {
    auto queue = std::make_shared<DispatchQueue>("com.test.timer");
    auto timer = DispatchSourceTimer::make(queue);
    std::mutex m;
    std::vector<Clock::time_point> firings;
    timer->setEventHandler([&] { std::lock_guard l(m); firings.push_back(Clock::now()); });
    auto start = Clock::now();
    timer->schedule(start + 50ms, 40ms, 300ms);
    timer->resume();
    std::this_thread::sleep_for(200ms);
    timer->cancel();
    std::lock_guard l(m);
    ASSERT_GE(firings.size(), 3u);
    EXPECT_GE(firings[0] - start, 50ms);
    EXPECT_LT(firings[0] - start, 50ms + 300ms);
}

TEST(DispatchSourceTimer, ASlowHandlerNeverOverlapsAndMissedFiringsMerge) {
    auto queue = std::make_shared<DispatchQueue>("com.test.slow");
    auto timer = DispatchSourceTimer::make(queue);
    std::atomic<int> running{0}, count{0};
    std::atomic<bool> overlapped{false};
    timer->setEventHandler([&] {
        if (running.fetch_add(1) != 0) overlapped = true;
        std::this_thread::sleep_for(35ms);  // longer than the period
        count++;
        running.fetch_sub(1);
    });
    const auto start = std::chrono::steady_clock::now();
    timer->schedule(Clock::now(), 10ms, 0ms);
    timer->resume();
    // Some runs, however busy the machine: the wait is for them, not for a fixed time.
    while (count.load() < 3 && std::chrono::steady_clock::now() - start < 10s) std::this_thread::sleep_for(5ms);
    timer->cancel();
    queue->sync([] {});
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_FALSE(overlapped);
    EXPECT_GE(count.load(), 3);
    // Merged: one run per handler's length at most (a run sleeps 35 ms), not one per
    // period; firings piled up behind the slow handler would still run before sync returns.
    EXPECT_LE(count.load(), elapsed / 35ms + 1) << std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
}

TEST(DispatchSourceTimer, CancelStopsFiringAndDroppingTheSourceToo) {
    auto queue = std::make_shared<DispatchQueue>("com.test.cancel");
    std::atomic<int> count{0};
    {
        auto timer = DispatchSourceTimer::make(queue);
        timer->setEventHandler([&] { count++; });
        timer->schedule(Clock::now() + 30ms, 10ms, 0ms);
        timer->resume();
    }  // dropped before its first firing
    auto cancelled = DispatchSourceTimer::make(queue);
    cancelled->setEventHandler([&] { count++; });
    cancelled->schedule(Clock::now() + 30ms, 10ms, 0ms);
    cancelled->resume();
    cancelled->cancel();
    std::this_thread::sleep_for(80ms);
    queue->sync([] {});
    EXPECT_EQ(count.load(), 0);
}

TEST(DispatchQueue, TheLastOwnerMayLetGoFromInsideAnItem) {
    std::atomic<bool> ran{false};
    {
        auto queue = std::make_shared<DispatchQueue>("com.test.self");
        auto* raw = queue.get();
        std::promise<void> released;
        // The item holds the only reference; dropping it inside the item ends the queue.
        raw->async([q = std::move(queue), &ran, &released]() mutable {
            q.reset();
            ran = true;
            released.set_value();
        });
        released.get_future().wait();
    }
    std::this_thread::sleep_for(20ms);
    EXPECT_TRUE(ran.load());
}

TEST(DispatchSourceTimer, LeewayDefersAFiringToTheNextPointOfTheSharedGrid) {
    const Clock::time_point point(std::chrono::duration_cast<Clock::duration>(300ms * 1000));
    struct Case {
        const char* name;
        Clock::time_point due;
        std::chrono::milliseconds step;
        Clock::time_point expected;
    };
    for (const Case& c : {Case{"on a grid point", point, 300ms, point},
                          Case{"just after one", point + 1ns, 300ms, point + 300ms},
                          Case{"just before one", point - 1ns, 300ms, point},
                          Case{"no leeway", point + 7ms, 0ms, point + 7ms}}) {
        EXPECT_EQ(DispatchSourceTimer::coalesced(c.due, c.step), c.expected) << c.name;
    }
    // Deadlines within one step share their firing; order is kept and nothing fires
    // early or later than one step after its deadline.
    Clock::time_point previous{};
    for (auto due = point + 1ms; due < point + 900ms; due += 7ms) {
        const auto at = DispatchSourceTimer::coalesced(due, 300ms);
        EXPECT_GE(at, due);
        EXPECT_LT(at - due, 300ms);
        EXPECT_GE(at, previous);
        previous = at;
        if (due <= point + 300ms) {
            EXPECT_EQ(at, point + 300ms);
        }
    }
}

TEST(DispatchSourceTimer, TimersDueWithinTheLeewayWakeTogetherAndKeepTheirPeriod) {
    // Two samplers' timers on queues of their own, due 40 ms apart just after a grid
    // point: both wait for the next point, then fire every period on the grid (a busy
    // machine may run them late, never early).
    const auto step = 100ms, interval = 400ms;
    const auto now = Clock::now();
    const auto gridPoint = DispatchSourceTimer::coalesced(now + 1s, step);
    std::mutex m;
    std::vector<Clock::time_point> a, b;
    auto start = [&](const char* label, Clock::time_point due, std::vector<Clock::time_point>& firings) {
        auto queue = std::make_shared<DispatchQueue>(label);
        auto timer = DispatchSourceTimer::make(queue);
        timer->setEventHandler([&m, &firings] { std::lock_guard l(m); firings.push_back(Clock::now()); });
        timer->schedule(due, interval, step);
        timer->resume();
        return std::make_pair(queue, timer);
    };
    auto first = start("com.test.grid.a", gridPoint + 10ms, a);
    auto second = start("com.test.grid.b", gridPoint + 50ms, b);
    // A deadline already passed when it is set fires at once, by design: the case needs
    // both set in time.
    if (Clock::now() >= gridPoint + 10ms) GTEST_SKIP() << "the machine took over a second to set two timers";
    const auto deadline = Clock::now() + 10s;
    auto count = [&] { std::lock_guard l(m); return std::min(a.size(), b.size()); };
    while (count() < 3 && Clock::now() < deadline) std::this_thread::sleep_for(10ms);
    first.second->cancel();
    second.second->cancel();
    std::lock_guard l(m);
    ASSERT_GE(a.size(), 3u);
    ASSERT_GE(b.size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) {
        // A firing is never early: at or after the shared grid point of its deadline.
        const auto shared = gridPoint + step + k * interval;
        EXPECT_GE(a[k], shared) << "firing " << k;
        EXPECT_GE(b[k], shared) << "firing " << k;
    }
}
