/*
 * Tests the combine subjects. A PassthroughSubject passes each sent value only to the subscribers
 * it has at that moment. A subscription ends when its AnyCancellable is cancelled or destroyed, or
 * when a CancellableSet holding it is cancelled. Completion stops all later delivery, including to
 * later subscribers. receiveOnMain moves delivery onto the main thread and keeps send order. A
 * CurrentValueSubject hands a new subscriber its latest value before any later sends.
 */
#include <gtest/gtest.h>

#include <QThread>
#include <atomic>
#include <thread>
#include <vector>

#include "platform/combine/CurrentValueSubject.h"
#include "platform/combine/PassthroughSubject.h"
#include "support/TestSupport.h"

using combine::AnyCancellable;
using combine::CancellableSet;
using combine::PassthroughSubject;

TEST(PassthroughSubject, DeliversOnlyLaterValuesToPresentSubscribersUntilCancelled) {
    PassthroughSubject<int> subject;
    subject.send(1);  // nobody listens: lost, as designed
    std::vector<int> first, second;
    AnyCancellable a = subject.sink([&](const int& v) { first.push_back(v); });
    subject.send(2);
    AnyCancellable b = subject.sink([&](const int& v) { second.push_back(v); });
    subject.send(3);
    a.cancel();
    subject.send(4);
    // The first subscriber joined after 1 and was cancelled after 3, so it saw 2 and 3. The second
    // joined after 2 and stayed, so it saw 3 and 4.
    EXPECT_EQ(first, (std::vector<int>{2, 3}));
    EXPECT_EQ(second, (std::vector<int>{3, 4}));
}

TEST(PassthroughSubject, DroppingTheHandleOrTheSetEndsDelivery) {
    PassthroughSubject<int> subject;
    int count = 0;
    {
        // This handle is destroyed at the closing brace, which ends the subscription after it has
        // counted send(1).
        AnyCancellable c = subject.sink([&](const int&) { ++count; });
        subject.send(1);
    }
    CancellableSet set;
    // sink's temporary handle is moved into the set, so the subscription outlives this statement
    // until cancelAll.
    subject.sink([&](const int&) { ++count; }).store(set);
    subject.send(2);
    combine::cancelAll(set);
    subject.send(3);
    // One count comes from each subscription. send(3) reaches neither, and the subject no longer
    // holds them.
    EXPECT_EQ(count, 2);
    EXPECT_EQ(subject.subscriberCount(), 0u);
}

TEST(PassthroughSubject, CompletionEndsTheStreamForEveryone) {
    PassthroughSubject<int> subject;
    int count = 0;
    AnyCancellable c = subject.sink([&](const int&) { ++count; });
    subject.sendCompletion();
    subject.send(1);
    // A subscriber that joins after completion gets nothing either.
    AnyCancellable late = subject.sink([&](const int&) { ++count; });
    subject.send(2);
    EXPECT_EQ(count, 0);
}

TEST(PassthroughSubject, HandlerMayCancelItselfWhileBeingCalled) {
    PassthroughSubject<int> subject;
    int count = 0;
    // The handle is declared before sink so that the handler can capture it by reference and
    // cancel its own subscription.
    AnyCancellable c;
    c = subject.sink([&](const int&) {
        ++count;
        c.cancel();
    });
    subject.send(1);
    subject.send(2);
    // The cancel inside the first call keeps send(2) from reaching the handler.
    EXPECT_EQ(count, 1);
}

TEST(ReceiveOnMain, KeepsOrderAcrossThreadsAndRunsOnTheMainThread) {
    PassthroughSubject<int> subject;
    std::vector<int> received;
    bool allOnMain = true;
    AnyCancellable c = subject.receiveOnMain().sink([&](const int& v) {
        allOnMain = allOnMain && combine::MainQueue::isMainThread();
        received.push_back(v);
    });
    std::thread sender([&] {
        for (int i = 0; i < 500; ++i) subject.send(i);
    });
    sender.join();
    ASSERT_TRUE(testsupport::waitUntil([&] { return received.size() == 500; }));
    EXPECT_TRUE(allOnMain);
    // A single sending thread must see its 500 values arrive in the order it sent them.
    for (int i = 0; i < 500; ++i) ASSERT_EQ(received[i], i);
}

TEST(ReceiveOnMain, AValueQueuedBeforeCancelIsDroppedThere) {
    PassthroughSubject<int> subject;
    int count = 0;
    AnyCancellable c = subject.receiveOnMain().sink([&](const int&) { ++count; });
    subject.send(1);  // queued on the main loop, not yet delivered
    c.cancel();
    // The queued delivery now gets its chance to run and must find the subscription cancelled.
    testsupport::spinEventLoop(30);
    EXPECT_EQ(count, 0);
}

TEST(PassthroughSubject, ConcurrentSendAndSubscribeIsSafe) {
    PassthroughSubject<int> subject;
    std::atomic<int> delivered{0};
    std::atomic<bool> stop{false};
    std::thread sender([&] {
        while (!stop) subject.send(1);
    });
    for (int i = 0; i < 200; ++i) {
        // Each handle is destroyed at the end of its iteration, so subscribing and unsubscribing
        // race with the sender thread. The number delivered varies and is not checked.
        AnyCancellable c = subject.sink([&](const int&) { delivered++; });
    }
    stop = true;
    sender.join();
    EXPECT_EQ(subject.subscriberCount(), 0u);
}

TEST(CurrentValueSubject, NewSubscriberGetsTheCurrentValueFirst) {
    combine::CurrentValueSubject<std::string> subject("a");
    subject.send("b");
    std::vector<std::string> seen;
    AnyCancellable c = subject.sink([&](const std::string& v) { seen.push_back(v); });
    subject.send("c");
    // "a" was already replaced by "b", so the subscriber's first value is "b". The "c" that
    // follows is delivered normally.
    EXPECT_EQ(seen, (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(subject.value(), "c");
}
