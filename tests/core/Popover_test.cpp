/*
 * Drives AppCoordinator through a fake menu bar whose click() sends a status-item button event,
 * then checks Popover's showing state, its window and content view, and how long view models live.
 * The Fixture fills the shared DI container once, so cards can resolve their samplers. Showing is
 * queued, so isShowing can turn true before the window appears. After the system closes the
 * window, the popover stays in a settling state for about a second. Teardown is measured by
 * subscriber counts on the CPU sampler's subjects and by QPointers that become null once their
 * widgets are deleted.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>

#include "DIContainer.h"
#include "GeneralAssembly.h"
#include "ObserversAssembly.h"
#include "core/AppCoordinator.h"
#include "core/Popover.h"
#include "sampling/ObserverProtocols.h"
#include "support/TestSupport.h"
#include "views/MainView.h"
#include "views/cards/MonitoringCPUView.h"

namespace {

// Counts setupStatusItem calls, and sends clicks carrying a fixed 24x24 button rectangle through
// the subject the coordinator listens to.
class FakeMenuBar : public IMenuBar {
public:
    void setupStatusItem() override { ++setups; }
    combine::PassthroughSubject<StatusItemButton>& didClickButtonItem() override { return clicks; }
    void click() { clicks.send(StatusItemButton{QRect(100, 0, 24, 24)}); }
    int setups = 0;
    combine::PassthroughSubject<StatusItemButton> clicks;
};

struct Fixture {
    // The root view's cards make their view models from the samplers in the container.
    Fixture() {
        auto& container = DIContainer::shared().container();
        // The shared container outlives each test, so assembling only when the CPU observer is
        // missing keeps registration to once per process.
        if (!container.resolve<IObserverCPUWithStorage>()) {
            GeneralAssembly().assemble(container);
            ObserversAssembly().assemble(container);
        }
    }
    std::shared_ptr<FakeMenuBar> menuBar = std::make_shared<FakeMenuBar>();
    std::shared_ptr<Popover> popover = std::make_shared<Popover>();
    // Built from the fake bar and the popover. A test that resets this pointer checks that the
    // coordinator's click subscription ends with it.
    std::shared_ptr<AppCoordinator> coordinator = AppCoordinator::make(menuBar, popover);

    // The window pointer becomes null after closing, so it is checked before visibility.
    bool windowVisible() const { return popover->popoverWindow() && popover->popoverWindow()->isVisible(); }
};

}  // namespace

// The QPointer to the first view becomes null once that view is deleted, which is how release is
// observed after the second click.
TEST(AppCoordinator, ClickOpensSecondClickClosesAndEveryClickBuildsAFreshView) {
    Fixture f;
    f.coordinator->start();
    EXPECT_EQ(f.menuBar->setups, 1);
    f.menuBar->click();
    EXPECT_TRUE(f.popover->isShowing()) << "showing at once, before the window appears";
    QPointer<QWidget> firstView = f.popover->contentViewController();
    ASSERT_TRUE(testsupport::waitUntil([&] { return f.windowVisible(); }));
    EXPECT_EQ(f.popover->popoverWindow()->size(), QSize(270, 370));

    f.menuBar->click();
    EXPECT_FALSE(f.popover->isShowing());
    // The event loop is run so the queued close and deletion steps happen before the checks.
    testsupport::spinEventLoop(30);
    EXPECT_EQ(f.popover->popoverWindow(), nullptr);
    EXPECT_TRUE(firstView.isNull()) << "the previous view tree is released";

    f.menuBar->click();
    EXPECT_TRUE(f.popover->isShowing());
    EXPECT_NE(f.popover->contentViewController(), nullptr);
}

// After the window is closed by the system, a click within the settling second counts as the
// closing click, and nothing is shown.
TEST(AppCoordinator, AfterTheSystemClosedThePopoverAClickWithinOneSecondShowsNothing) {
    Fixture f;
    f.menuBar->click();
    ASSERT_TRUE(testsupport::waitUntil([&] { return f.windowVisible(); }));
    // The system closes a transient popup (a click outside it).
    f.popover->popoverWindow()->close();
    EXPECT_TRUE(f.popover->isShowing()) << "settling: still counts as showing";
    f.menuBar->click();
    EXPECT_FALSE(f.popover->isShowing());
    testsupport::spinEventLoop(50);
    EXPECT_FALSE(f.windowVisible());

    f.menuBar->click();
    ASSERT_TRUE(testsupport::waitUntil([&] { return f.windowVisible(); }));
    f.popover->popoverWindow()->close();
    // Once the second has passed, the state is closed and the next click shows again.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !f.popover->isShowing(); }, 2000));
    EXPECT_EQ(f.popover->contentViewController(), nullptr);
    f.menuBar->click();
    EXPECT_TRUE(f.popover->isShowing());
    ASSERT_TRUE(testsupport::waitUntil([&] { return f.windowVisible(); }));
}

// Two clicks in a row: the second cancels the queued show, which must then neither mark the
// popover showing nor open a window.
TEST(AppCoordinator, AClosingClickBeforeThePopoverAppearedLeavesItClosed) {
    Fixture f;
    // Both clicks are handled before the queued showing step runs.
    f.menuBar->click();
    f.menuBar->click();
    EXPECT_FALSE(f.popover->isShowing());
    testsupport::spinEventLoop(50);
    EXPECT_FALSE(f.popover->isShowing()) << "the dropped showing step must not mark it showing";
    EXPECT_FALSE(f.windowVisible());
    // Every top-level widget is scanned, so a popup window created outside popoverWindow would
    // also be caught.
    for (QWidget* window : QApplication::topLevelWidgets())
        EXPECT_FALSE(window->isVisible() && window->objectName() == QStringLiteral("Popover")) << "no stray popup";

    f.menuBar->click();
    EXPECT_TRUE(f.popover->isShowing());
    ASSERT_TRUE(testsupport::waitUntil([&] { return f.windowVisible(); })) << "the next click shows at once";
}

// Counts subscribers on the CPU sampler's two subjects before opening, with the cards open, with
// the details open, and after closing. The final count must equal the first.
TEST(AppCoordinator, ClosingThePopoverWithDetailsOpenReleasesEveryViewModel) {
    Fixture f;
    auto cpu = DIContainer::shared().container().resolve<IObserverCPUWithStorage>();
    auto listeners = [&] { return cpu->didChangeCpuInfo().subscriberCount() + cpu->didChangeStorageCPUInfo().subscriberCount(); };
    const auto before = listeners();

    f.menuBar->click();
    ASSERT_TRUE(testsupport::waitUntil([&] { return f.windowVisible(); }));
    auto* root = qobject_cast<MainView*>(f.popover->contentViewController());
    ASSERT_NE(root, nullptr);
    const auto withCards = listeners();
    EXPECT_GT(withCards, before);
    // The first card of the list is the processor's.
    auto* card = dynamic_cast<MonitoringCPUView*>(root->findChild<MonitoringCardFrame*>());
    ASSERT_NE(card, nullptr);
    const QPointF middle = QRectF(card->rect()).center();
    // A press with the left button held, then a release with no buttons held, both sent straight
    // to the card at its centre.
    for (auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent tap(type, middle, card->mapToGlobal(middle), Qt::LeftButton,
                        type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(card, &tap);
    }
    // The details popover may open asynchronously, hence the wait.
    ASSERT_TRUE(testsupport::waitUntil([&] { return card->detailsPopover() != nullptr; }));
    QPointer<QWidget> details = card->detailsPopover()->content();
    EXPECT_GT(listeners(), withCards) << "the details and its chart follow the sampler";

    f.menuBar->click();  // closes the popover with the details still open
    EXPECT_FALSE(f.popover->isShowing());
    ASSERT_TRUE(testsupport::waitUntil([&] {
        // Windows are deleted later, which a bare event pass outside a loop does not do.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return details.isNull();
    }));
    // Back to the count from before opening: every subscription made by the cards, the details and
    // the chart was dropped.
    EXPECT_EQ(listeners(), before) << "no card, details or chart view model outlives the popover";
}

// With the coordinator gone, a click reaches no handler and the subject has zero subscribers.
TEST(AppCoordinator, ReleasedCoordinatorNoLongerHearsClicks) {
    Fixture f;
    f.coordinator.reset();
    f.menuBar->click();
    EXPECT_FALSE(f.popover->isShowing());
    EXPECT_EQ(f.menuBar->clicks.subscriberCount(), 0u);
}
