/*
 * Exercises the timer's first firing, with and without a delay, and its replacement by a second
 * start. It then checks that the assembled container hands out a new timer with its own queue
 * label on each lookup but one shared config. It also checks that the sample history drops its
 * oldest entry before announcing a new sample, and that resolving an unregistered type ends the
 * process with its message.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "DIContainer.h"
#include "GeneralAssembly.h"
#include "core/IConfig.h"
#include "core/TimerConcurrent.h"
#include "platform/combine/PassthroughSubject.h"
#include "sampling/SampleHistory.h"

using namespace std::chrono_literals;

TEST(TimerConcurrent, FirstFiringAtOnceWithinTheLeewayThenStartReplaces) {
    TimerConcurrent timer;
    std::atomic<int> first{0}, second{0};
    auto started = std::chrono::steady_clock::now();
    std::atomic<long long> firstDelayMs{-1};
    // As the checks below read them, the first argument is the period and the second the delay,
    // both in seconds: here one second apart, with no delay.
    timer.start(1, 0, [&] {
        if (first++ == 0)
            firstDelayMs = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
    });
    // Waited for, not slept on: a busy machine may run the queue late.
    auto waitFor = [](auto condition) {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!condition() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
        // Gives up after ten seconds and reports whether the condition holds then.
        return condition();
    };
    ASSERT_TRUE(waitFor([&] { return first.load() == 1; }));
    EXPECT_GE(firstDelayMs.load(), 0);
    // 300 ms is the leeway allowed for a firing that is due at once.
    EXPECT_LT(firstDelayMs.load(), 300);

    // This start comes well within the first second, so the first handler stays at one firing; the
    // new handler fires at once and again a second later, which makes two.
    timer.start(1, 0, [&] { second++; });
    EXPECT_TRUE(waitFor([&] { return second.load() == 2; }));
    EXPECT_EQ(first.load(), 1) << "the replaced handler never fires again";
    timer.stop();
    timer.stop();  // stopping an idle timer does nothing
    // Sleeping past a full period would show a third firing if stop had not held.
    std::this_thread::sleep_for(1100ms);
    EXPECT_EQ(second.load(), 2);
}

TEST(TimerConcurrent, FirstFiringWaitsForTheDelay) {
    TimerConcurrent timer;
    std::atomic<int> count{0};
    std::atomic<long long> delayMs{-1};
    const auto started = std::chrono::steady_clock::now();
    timer.start(5, 1, [&] {
        if (count++ == 0)
            delayMs = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
    });
    // The firing's own time is measured: a late wake-up of this thread cannot fail it.
    const auto deadline = started + 10s;
    while (count.load() == 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
    ASSERT_EQ(count.load(), 1);
    EXPECT_GE(delayMs.load(), 1000);
    EXPECT_LT(delayMs.load(), 4000) << "the delay, not the 5 s period";
}

TEST(TimerConcurrent, EveryLookupYieldsANewTimerWithItsOwnQueue) {
    di::Container container;
    GeneralAssembly().assemble(container);
    // dynamic_pointer_cast gives null unless the resolved object is a TimerConcurrent, which the
    // ASSERT below checks.
    auto a = std::dynamic_pointer_cast<TimerConcurrent>(container.resolve<ITimerConcurrent>());
    auto b = std::dynamic_pointer_cast<TimerConcurrent>(container.resolve<ITimerConcurrent>());
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_NE(a->queueLabel(), b->queueLabel());
    // rfind from position 0 matches the prefix only at the start of the label.
    EXPECT_EQ(a->queueLabel().rfind("com.orvelin.timer.", 0), 0u);
    // After the prefix, each label has exactly 36 more characters.
    EXPECT_EQ(a->queueLabel().size(), std::string("com.orvelin.timer.").size() + 36);
    // The config, unlike the timer, is one and the same object for every lookup.
    EXPECT_EQ(container.resolve<IConfig>(), container.resolve<IConfig>());
}

TEST(SampleHistory, TheThirtyFirstSamplePublishesTwentyNineThenThirty) {
    SampleHistory<int> history;
    combine::PassthroughSubject<int> samples;
    combine::PassthroughSubject<std::vector<int>> histories;
    std::vector<std::string> events;
    auto a = samples.sink([&](const int& v) { events.push_back("sample " + std::to_string(v)); });
    auto b = histories.sink([&](const std::vector<int>& h) {
        events.push_back("history " + std::to_string(h.size()) + " from " + std::to_string(h.front()));
    });
    for (int i = 1; i <= 30; ++i) history.publish(i, samples, histories);
    events.clear();
    history.publish(31, samples, histories);
    // On the thirty-first sample the oldest entry, 1, is dropped and the 29 left (2 to 30) are
    // published first, then the sample, then the 30 entries 2 to 31.
    EXPECT_EQ(events, (std::vector<std::string>{"history 29 from 2", "sample 31", "history 30 from 2"}));
    auto copy = history.copy();
    EXPECT_EQ(copy.size(), 30u);
    EXPECT_EQ(copy.back(), 31);
}

TEST(DIContainerDeathTest, AMissingRegistrationStopsWithItsMessage) {
    struct INobodyRegistersThis {
        virtual ~INobodyRegistersThis() = default;
    };
    // EXPECT_DEATH runs the call in a child process and matches its second argument as a regular
    // expression against the child's error output.
    EXPECT_DEATH(DIContainer::shared().resolve<INobodyRegistersThis>(), "Not found dependencies");
    EXPECT_DEATH(DIContainer::shared().resolve<INobodyRegistersThis>("AppCoordinator"),
                 "Not found dependencies Optional<ICoordinator>");
}
