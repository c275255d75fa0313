#include <gtest/gtest.h>

#include "statistics/ObserverApplications.h"
#include "support/UsageFakes.h"

using namespace testsupport;

namespace {

struct Span {
    std::string name;
    std::string nameWithExtension;
    double useTime;
    double nonUseTime;
};

class ObserverApplicationsTest : public ::testing::Test {
protected:
    void SetUp() override {
        observer = ObserverApplications::make(workspace, input, screen, clock);
        subscription = observer->didChangeApplication().sink([this](const ApplicationInfoPtr& info) {
            EXPECT_GE(info->nonUseTime(), 0.0);
            EXPECT_LE(info->nonUseTime(), info->useTime());
            spans.push_back({info->name(), info->nameWithExtension(), info->useTime(), info->nonUseTime()});
        });
    }

    std::shared_ptr<FakeWorkspace> workspace = std::make_shared<FakeWorkspace>();
    std::shared_ptr<FakeInputMonitor> input = std::make_shared<FakeInputMonitor>();
    std::shared_ptr<FakeScreenLock> screen = std::make_shared<FakeScreenLock>();
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::shared_ptr<ObserverApplications> observer;
    combine::AnyCancellable subscription;
    std::vector<Span> spans;
};

}  // namespace

TEST_F(ObserverApplicationsTest, FirstActivationPublishesNothingAndTheFirstSpanCountsFromCreation) {
    clock->advance(10);
    workspace->activate(application("xterm"));
    EXPECT_TRUE(spans.empty());
    clock->advance(5);
    workspace->activate(application("xclock"));
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_EQ(spans[0].name, "xterm");
    EXPECT_EQ(spans[0].nameWithExtension, "xterm.desktop");
    EXPECT_DOUBLE_EQ(spans[0].useTime, 15.0);
    EXPECT_DOUBLE_EQ(spans[0].nonUseTime, 0.0);
}

TEST_F(ObserverApplicationsTest, IdleThresholdIsInclusiveAt300Seconds) {
    struct Case {
        double idle;
        bool publishes;
    };
    for (Case c : {Case{299.0, false}, Case{300.0, true}}) {
        SCOPED_TRACE(c.idle);
        spans.clear();
        workspace->activate(application("xterm"));
        spans.clear();
        clock->advance(c.idle);
        input->press();
        ASSERT_EQ(spans.size(), c.publishes ? 1u : 0u);
        if (c.publishes) {
            EXPECT_DOUBLE_EQ(spans[0].useTime, 300.0);
            EXPECT_DOUBLE_EQ(spans[0].nonUseTime, 0.0);
        }
        // After 299 s the input clock moved: another 299 s still publishes nothing.
        clock->advance(299);
        input->press();
        EXPECT_EQ(spans.size(), c.publishes ? 1u : 0u);
    }
}

TEST_F(ObserverApplicationsTest, IdleInputSplitsTheSpanAndTheNextSpanStartsAtThatInput) {
    workspace->activate(application("xterm"));
    clock->advance(100);
    input->press();  // counted
    clock->advance(200);
    input->press();  // counted
    clock->advance(500);
    input->press();  // 500 s idle, 800 s into the span
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_DOUBLE_EQ(spans[0].useTime, 800.0);
    EXPECT_DOUBLE_EQ(spans[0].nonUseTime, 200.0);

    clock->advance(7);
    workspace->activate(application("xclock"));
    ASSERT_EQ(spans.size(), 2u);
    EXPECT_EQ(spans[1].name, "xterm");
    EXPECT_DOUBLE_EQ(spans[1].useTime, 7.0);
    EXPECT_DOUBLE_EQ(spans[1].nonUseTime, 0.0);
}

TEST_F(ObserverApplicationsTest, ReactivationClosesTheSpanAndOpensANewOne) {
    workspace->activate(application("xterm"));
    clock->advance(4);
    workspace->activate(application("xterm"));
    clock->advance(6);
    workspace->activate(application("xclock"));
    ASSERT_EQ(spans.size(), 2u);
    EXPECT_DOUBLE_EQ(spans[0].useTime, 4.0);
    EXPECT_DOUBLE_EQ(spans[1].useTime, 6.0);
    EXPECT_EQ(spans[1].name, "xterm");
}

TEST_F(ObserverApplicationsTest, LockPublishesAndUnlockRestartsBothClocks) {
    workspace->activate(application("xterm"));
    clock->advance(20);
    screen->lock();
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_DOUBLE_EQ(spans[0].useTime, 20.0);
    clock->advance(1000);  // locked
    screen->unlock();
    EXPECT_EQ(spans.size(), 1u);
    clock->advance(30);
    input->press();  // the input clock restarted at the unlock: 30 s is not idle
    clock->advance(5);
    workspace->activate(application("xclock"));
    ASSERT_EQ(spans.size(), 2u);
    EXPECT_DOUBLE_EQ(spans[1].useTime, 35.0);
    EXPECT_DOUBLE_EQ(spans[1].nonUseTime, 0.0);
}

TEST_F(ObserverApplicationsTest, WithoutCurrentApplicationLockAndIdleInputChangeNoClock) {
    clock->advance(400);
    input->press();  // idle, but nothing current: the input clock stays
    screen->lock();
    clock->advance(100);
    workspace->activate(application("xterm"));
    EXPECT_TRUE(spans.empty());
    clock->advance(1);
    workspace->activate(application("xclock"));
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_DOUBLE_EQ(spans[0].useTime, 501.0);
    EXPECT_DOUBLE_EQ(spans[0].nonUseTime, 201.0);
}

TEST_F(ObserverApplicationsTest, ApplicationWithoutLocationLosesItsSpanAndTheNextStartsAtItsEnd) {
    auto noExecutable = application("ghost");
    noExecutable.executableURL.reset();
    auto noBundle = application("phantom");
    noBundle.bundleURL.reset();
    workspace->activate(noExecutable);
    clock->advance(10);
    workspace->activate(noBundle);
    clock->advance(10);
    workspace->activate(std::nullopt);  // an activation without application is dropped
    workspace->activate(application("xterm"));
    EXPECT_TRUE(spans.empty());
    clock->advance(3);
    workspace->activate(application("xclock"));
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_DOUBLE_EQ(spans[0].useTime, 3.0);
}

TEST_F(ObserverApplicationsTest, IconTravelsWithTheRecordAndAbsentIconStaysAbsent) {
    auto withIcon = application("xterm");
    withIcon.icon = [] { return std::optional<QImage>(QImage(16, 16, QImage::Format_ARGB32)); };
    std::vector<bool> hasIcon;
    auto s = observer->didChangeApplication().sink([&](const ApplicationInfoPtr& info) {
        hasIcon.push_back(static_cast<bool>(info->icon()));
    });
    workspace->activate(withIcon);
    workspace->activate(application("xclock"));
    workspace->activate(withIcon);
    EXPECT_EQ(hasIcon, (std::vector<bool>{true, false}));
}

TEST(ObserverApplicationsMonitor, WorksWithoutAnInputMonitor) {
    auto workspace = std::make_shared<FakeWorkspace>();
    auto input = std::make_shared<FakeInputMonitor>();
    input->installable = false;
    auto clock = std::make_shared<FakeClock>();
    auto observer = ObserverApplications::make(workspace, input, std::make_shared<FakeScreenLock>(), clock);
    int published = 0;
    auto s = observer->didChangeApplication().sink([&](const ApplicationInfoPtr&) { ++published; });
    workspace->activate(application("xterm"));
    clock->advance(10);
    workspace->activate(application("xclock"));
    EXPECT_EQ(published, 1);
    EXPECT_TRUE(input->handlers.empty());
}

// Whatever was at the front when the program started owns the time up to the first
// switch; the program activated first gets only its own time.
TEST(ObserverApplicationsStartUp, TheFrontProgramAtStartUpOwnsTheFirstSpan) {
    RunningApplication remote;  // a window of another host: no local executable
    remote.name = "xeyes";
    struct Case {
        const char* name;
        std::optional<RunningApplication> front;
        std::vector<std::pair<std::string, double>> spans;  // after xcalc at 5.3 s, xterm 2 s later
    };
    const Case cases[] = {
        {"terminal in front", application("xterm"), {{"xterm", 5.3}, {"xcalc", 2.0}}},
        {"nothing in front", std::nullopt, {{"xcalc", 7.3}}},
        {"remote window in front", remote, {{"xcalc", 2.0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto workspace = std::make_shared<FakeWorkspace>();
        workspace->front = c.front;
        auto clock = std::make_shared<FakeClock>();
        auto observer = ObserverApplications::make(workspace, std::make_shared<FakeInputMonitor>(),
                                                   std::make_shared<FakeScreenLock>(), clock);
        std::vector<std::pair<std::string, double>> spans;
        auto s = observer->didChangeApplication().sink(
            [&](const ApplicationInfoPtr& info) { spans.emplace_back(info->name(), info->useTime()); });
        clock->advance(5.3);
        workspace->activate(application("xcalc"));
        clock->advance(2.0);
        workspace->activate(application("xterm"));
        ASSERT_EQ(spans.size(), c.spans.size());
        for (std::size_t i = 0; i < spans.size(); ++i) {
            EXPECT_EQ(spans[i].first, c.spans[i].first);
            EXPECT_NEAR(spans[i].second, c.spans[i].second, 1e-6);
        }
    }
}
