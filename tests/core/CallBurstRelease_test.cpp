#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <string>
#include <vector>

#include "core/CallBurstRelease.h"
#include "support/TestSupport.h"

namespace {

// Calls delivered to the object as the bus delivers them: queued meta-calls.
void deliverCalls(QObject& object, int count) {
    for (int i = 0; i < count; ++i) QMetaObject::invokeMethod(&object, [] {}, Qt::QueuedConnection);
    QCoreApplication::processEvents();
}

}  // namespace

TEST(CallBurstRelease, HandsMemoryBackOnceABurstIsFollowedByQuiet) {
    struct Case {
        std::string name;
        std::vector<int> bursts;  // calls delivered, 30 ms apart
        int releasesWhileComing;
        int releasesAfterQuiet;
    };
    const std::vector<Case> cases{
        {"one burst", {500}, 0, 1},
        {"a burst in pieces, still coming at each check", {100, 100, 100, 100, 100, 100}, 0, 1},
        {"calls below the burst", {50, 49}, 0, 0},
        {"no calls", {}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QObject item;
        // A quiet interval ten times the pieces' gap, so a loaded machine does not make one.
        auto* release = new CallBurstRelease(&item, 200, 300);
        for (int calls : c.bursts) {
            deliverCalls(item, calls);
            testsupport::spinEventLoop(30);
        }
        EXPECT_EQ(release->releases(), c.releasesWhileComing);
        testsupport::spinEventLoop(900);
        EXPECT_EQ(release->releases(), c.releasesAfterQuiet);
    }
}
