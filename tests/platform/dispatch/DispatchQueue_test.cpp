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
