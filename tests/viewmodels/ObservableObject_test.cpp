/*
 * Tests how ObservableObject and Published announce changes, and how subscribeOnMain delivers
 * values. A ChangeCounter sees each announcement right away. observeChanges instead gathers them
 * into one callback per event-loop turn, so each test mutates, spins the loop with
 * testsupport::spinEventLoop, then checks. Releasing the model must drop anything still pending.
 */
#include "viewmodels/ObservableObject.h"

#include <gtest/gtest.h>

#include <thread>

#include "ChangeCounter.h"
#include "support/TestSupport.h"
#include "platform/combine/PassthroughSubject.h"
#include "viewmodels/MainQueueSubscription.h"

namespace {

class Model : public ObservableObject {
public:
    // Passing *this ties each field to the model that raises its announcements; text starts at
    // "start" and number at 0.
    Published<std::string> text{*this, "start"};
    Published<int> number{*this, 0};
};

TEST(ObservableObject, EveryAssignmentAnnouncesOnceAndTheReaderSeesTheNewValue) {
    Model model;
    // counter.seen is expected to gain one reader result per announcement, so it records what text
    // holds when each change is announced.
    ChangeCounter counter(model, [&] { return model.text.get(); });
    model.text.set("a");
    model.text.set("a");  // equal value: still announced
    // modify also announces, and the reader, still reading text, records "a" a third time; number
    // goes from 0 to 2.
    model.number.modify([](int& n) { n += 2; });
    EXPECT_EQ(counter.count, 3);
    EXPECT_EQ(counter.seen, (std::vector<std::string>{"a", "a", "a"}));
    EXPECT_EQ(model.number.get(), 2);
}

TEST(ObservableObject, ObservedChangesAreCoalescedPerEventLoopTurn) {
    Model model;
    int redraws = 0;
    std::string drawn;
    auto handle = model.observeChanges([&] {
        ++redraws;
        drawn = model.text.get();
    });
    model.text.set("one");
    model.text.set("two");
    model.number.set(5);
    EXPECT_EQ(redraws, 0);  // nothing before the next turn
    testsupport::spinEventLoop();
    // One spin runs the callback once for all three assignments, and it reads the latest text,
    // "two".
    EXPECT_EQ(redraws, 1);
    EXPECT_EQ(drawn, "two");
    model.number.set(6);
    testsupport::spinEventLoop();
    EXPECT_EQ(redraws, 2);
}

TEST(ObservableObject, APendingRedrawOfAReleasedObjectIsDropped) {
    int redraws = 0;
    // The handle lives outside the scope and outlives the model, so only the model's release can
    // drop the pending redraw.
    combine::AnyCancellable handle;
    {
        Model model;
        handle = model.observeChanges([&] { ++redraws; });
        model.text.set("gone");
    }
    testsupport::spinEventLoop();
    EXPECT_EQ(redraws, 0);
}

TEST(MainQueueSubscription, DeliversOnTheMainThreadInOrderAndNothingAfterRelease) {
    combine::PassthroughSubject<int> subject;
    std::vector<int> received;
    bool allOnMain = true;
    auto model = std::make_unique<Model>();
    auto handle = subscribeOnMain<int>(subject, *model, [&](const int& value) {
        allOnMain = allOnMain && combine::MainQueue::isMainThread();
        received.push_back(value);
    });
    // Sending from another thread makes the hop to the main thread observable; join only ends the
    // sending, and delivery still needs the loop, hence waitUntil.
    std::thread sender([&] {
        for (int i = 0; i < 5; ++i) subject.send(i);
    });
    sender.join();
    ASSERT_TRUE(testsupport::waitUntil([&] { return received.size() == 5; }));
    EXPECT_EQ(received, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_TRUE(allOnMain);

    // Published just before the release, delivered after it: dropped by the weak hold even
    // while the handle itself is still alive.
    subject.send(99);
    // Resetting before spinning is the order under test: 99 is already queued when the model goes.
    model.reset();
    testsupport::spinEventLoop();
    EXPECT_EQ(received.size(), 5u);
}

}  // namespace
