/*
 * Tests the frame behaviour of a monitoring card through a CPU card. It covers the fill and
 * outline opacity as the pointer enters and leaves, and a click that opens a details popover
 * beside the card. It also covers how presses outside, on the same card again or on a second card
 * close or move the details. CardHost and TwoCardHost register a fake CPU sampler in the shared DI
 * container, build a window holding the card or cards, show it and park the pointer away. Their
 * destructors destroy the window, spin the event loop and then clear the container. Animated
 * values are polled with waitUntil until they settle.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QPaintEvent>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

#include "support/RenderSupport.h"
#include "support/TestSupport.h"
#include "FakeCardViewModels.h"
#include "DIContainer.h"
#include "core/VMFactory.h"
#include "viewmodels/FakeSamplers.h"
#include "views/DetailsPopover.h"
#include "views/cards/MonitoringCPUView.h"

using testsupport::spinEventLoop;
using testsupport::waitUntil;

namespace {

// A window holding one CPU card, placed on the screen where the test wants it.
struct CardHost {
    // The default x of 400 leaves space to the left of the card. The flags let a test make the
    // host itself a Qt::Popup.
    explicit CardHost(QPoint at = QPoint(400, 100), Qt::WindowFlags flags = {}) {
        // The details popover's content makes its view models from the CPU sampler.
        DIContainer::shared().container().registerService<IObserverCPUWithStorage>(
            [sampler = cpuSampler](di::Resolver&) { return sampler; });
        viewModel = std::make_shared<FakeCPUViewModel>();
        // A parentless widget, so it is a top-level window that the unique_ptr owns.
        window = std::make_unique<QWidget>(nullptr, flags);
        // 270 wide minus the 10-pixel margins on each side gives the card 250. The stretch added
        // below keeps the card at the top of the 120-pixel height.
        window->setFixedSize(270, 120);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(10, 10, 10, 10);
        // The card is parented to the window, so it is deleted with it. Each card gets its own
        // VMFactory.
        card = new MonitoringCPUView(viewModel, std::make_shared<VMFactory>(), window.get());
        layout->addWidget(card);
        layout->addStretch(1);
        window->move(at);
        window->show();
        // EXPECT rather than ASSERT, because gtest's fatal assertions cannot be used in a
        // constructor.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // The pointer starts far from the card.
        QTest::mouseMove(window.get(), QPoint(260, 110));
        // Lets the move be delivered before the test starts, so the card begins without hover.
        spinEventLoop(20);
    }
    // The window and its card are destroyed, and the queued events processed, before the
    // registrations are removed from the shared container. The next test then starts with an empty
    // registry.
    ~CardHost() {
        window.reset();
        spinEventLoop(10);
        DIContainer::shared().container().removeAll();
    }

    QPoint cardCentre() const { return card->rect().center(); }
    // A left click at the card's centre, with no modifiers.
    void click() { QTest::mouseClick(card, Qt::LeftButton, {}, cardCentre()); }
    // Compares within 1e-6 rather than exactly, since the animated opacities approach their
    // targets in floating point.
    bool settled(double fill, double outline) const {
        return std::abs(card->fillOpacity() - fill) < 1e-6 && std::abs(card->outlineOpacity() - outline) < 1e-6;
    }

    // Member initializers run before the constructor body, so the registration lambda there
    // captures this sampler as a shared_ptr copy.
    std::shared_ptr<FakeObserverCPU> cpuSampler = std::make_shared<FakeObserverCPU>();
    std::shared_ptr<FakeCPUViewModel> viewModel;
    std::unique_ptr<QWidget> window;
    // Owned by the window through Qt parenting; it must not be used once window is reset.
    MonitoringCPUView* card = nullptr;
};

// At rest the fill is 0.4, there is no outline, and no popover exists until the first click.
TEST(MonitoringCardFrame, NewCardIsAtRest) {
    CardHost host;
    EXPECT_FALSE(host.viewModel->isHover());
    EXPECT_FALSE(host.viewModel->isShowDetails());
    EXPECT_DOUBLE_EQ(host.card->fillOpacity(), 0.4);
    EXPECT_DOUBLE_EQ(host.card->outlineOpacity(), 0.0);
    EXPECT_EQ(host.card->detailsPopover(), nullptr);
}

// The fill is recorded on every poll while it rises to 0.7, and again while it falls back to 0.4.
// Each step must move only one way, within 1e-9, and must never pass the target; that is what
// "without overshoot" means here. More than two samples shows the change is spread over frames.
TEST(MonitoringCardFrame, PointerRaisesAndLowersTheFillAlongTheSpringWithoutOvershoot) {
    CardHost host;
    QTest::mouseMove(host.card, host.cardCentre());
    ASSERT_TRUE(waitUntil([&] { return host.viewModel->isHover(); }));

    std::vector<double> rising;
    ASSERT_TRUE(waitUntil([&] {
        rising.push_back(host.card->fillOpacity());
        return host.settled(0.7, 0.0);
    }));
    for (size_t i = 1; i < rising.size(); ++i) {
        EXPECT_GE(rising[i], rising[i - 1] - 1e-9);
        EXPECT_LE(rising[i], 0.7 + 1e-9);
    }
    EXPECT_GT(rising.size(), 2u) << "the fill should glide, not jump";

    // Back to the far corner where the host parks the pointer, outside the card.
    QTest::mouseMove(host.window.get(), QPoint(260, 110));
    ASSERT_TRUE(waitUntil([&] { return !host.viewModel->isHover(); }));
    std::vector<double> falling;
    ASSERT_TRUE(waitUntil([&] {
        falling.push_back(host.card->fillOpacity());
        return host.settled(0.4, 0.0);
    }));
    for (size_t i = 1; i < falling.size(); ++i) {
        EXPECT_LE(falling[i], falling[i - 1] + 1e-9);
        EXPECT_GE(falling[i], 0.4 - 1e-9);
    }
}

// At x 400 the popover fits to the left of the card, so its arrow is on its right edge. The
// outline rises to 0.3 while the fill stays lit at 0.7.
TEST(MonitoringCardFrame, ClickOpensDetailsOnTheLeadingSideWithTheOutline) {
    CardHost host;
    QTest::mouseMove(host.card, host.cardCentre());
    host.click();
    // The fake counts toggles; one click gives exactly 1.
    EXPECT_EQ(host.viewModel->toggles, 1);
    ASSERT_TRUE(waitUntil([&] { return host.card->detailsPopover() && host.card->detailsPopover()->isVisible(); }));
    ASSERT_TRUE(waitUntil([&] { return host.settled(0.7, 0.3); }));

    DetailsPopover* popover = host.card->detailsPopover();
    QRect card(host.card->mapToGlobal(QPoint(0, 0)), host.card->size());
    EXPECT_EQ(popover->arrowEdge(), Qt::RightEdge);
    // geometry().right() is left + width - 1, so adding 1 gives the column just after the popover.
    // That must be the card's first column.
    EXPECT_EQ(popover->geometry().right() + 1, card.left()) << "the arrow's tip touches the card's leading edge";
    // arrowOffset is measured from the popover's top, so this puts the arrow level with the card's
    // vertical centre.
    EXPECT_EQ(popover->geometry().top() + popover->arrowOffset(), card.center().y());

    // Leaving the card while the details are open keeps the card lit.
    host.viewModel->setIsHover(false);
    spinEventLoop(50);
    EXPECT_DOUBLE_EQ(host.card->fillOpacity(), 0.7);
}

TEST(MonitoringCardFrame, NoRoomOnTheLeadingSideOpensOnTheTrailingSide) {
    // At x 0 only the window's 10-pixel margin lies left of the card. The popover therefore opens
    // to the right, with its arrow on its left edge and its first column just after the card.
    CardHost host(QPoint(0, 100));
    host.click();
    ASSERT_TRUE(waitUntil([&] { return host.card->detailsPopover() != nullptr; }));
    DetailsPopover* popover = host.card->detailsPopover();
    QRect card(host.card->mapToGlobal(QPoint(0, 0)), host.card->size());
    EXPECT_EQ(popover->arrowEdge(), Qt::LeftEdge);
    EXPECT_EQ(popover->geometry().left(), card.right() + 1);
}

TEST(MonitoringCardFrame, ClickOutsideDismissesAndWritesFalse) {
    CardHost host;
    QTest::mouseMove(host.card, host.cardCentre());
    host.click();
    ASSERT_TRUE(waitUntil([&] { return host.card->detailsPopover() && host.card->detailsPopover()->isVisible(); }));
    // The QPointer turns null when the popover object is deleted. The test uses that to see the
    // details content released.
    QPointer<DetailsPopover> popover = host.card->detailsPopover();

    // Outside both the popover and the card; the popup holds the pointer, so the press
    // reaches it.
    QPoint outside = popover->mapFromGlobal(QPoint(10, 500));
    QTest::mouseMove(popover, outside);
    QTest::mouseClick(popover, Qt::LeftButton, {}, outside);
    ASSERT_TRUE(waitUntil([&] { return !host.viewModel->isShowDetails(); }));
    // Closing must delete the popover, not just hide it; the card's accessor then returns nullptr.
    ASSERT_TRUE(waitUntil([&] { return popover.isNull(); })) << "the details content is released";
    EXPECT_EQ(host.card->detailsPopover(), nullptr);
    EXPECT_FALSE(host.viewModel->isHover()) << "the pointer is outside the card now";
    ASSERT_TRUE(waitUntil([&] { return host.settled(0.4, 0.0); }));
    // The outside press sets the details to false without another toggle, so the count stays at
    // the first click's 1.
    EXPECT_EQ(host.viewModel->toggles, 1);
}

TEST(MonitoringCardFrame, ClickOutsideBothPopoversClosesBoth) {
    // The host is itself a Qt::Popup, so two popups are open at once: the host and the details.
    CardHost host(QPoint(400, 100), Qt::Popup);
    host.click();
    ASSERT_TRUE(waitUntil([&] { return host.card->detailsPopover() && host.card->detailsPopover()->isVisible(); }));
    DetailsPopover* popover = host.card->detailsPopover();

    // A press on the status item's popover itself closes only the details.
    QPoint onHost = popover->mapFromGlobal(host.window->mapToGlobal(QPoint(260, 110)));
    QTest::mouseClick(popover, Qt::LeftButton, {}, onHost);
    ASSERT_TRUE(waitUntil([&] { return !host.viewModel->isShowDetails(); }));
    EXPECT_TRUE(host.window->isVisible());

    host.click();
    ASSERT_TRUE(waitUntil([&] { return host.card->detailsPopover() && host.card->detailsPopover()->isVisible(); }));
    popover = host.card->detailsPopover();
    // (790, 590) is a global point right of and below the 270x120 host window at (400, 100), away
    // from both popups. The press there closes the details and the host too.
    QTest::mouseClick(popover, Qt::LeftButton, {}, popover->mapFromGlobal(QPoint(790, 590)));
    ASSERT_TRUE(waitUntil([&] { return !host.viewModel->isShowDetails(); }));
    EXPECT_FALSE(host.window->isVisible()) << "a click elsewhere closes the card's popover too";
}

// A second tap on the card closes the details for good, whichever way the toolkit hands
// the press over: to the open popup (which holds the pointer) or to the card itself.
class SecondTap : public ::testing::TestWithParam<bool> {};

TEST_P(SecondTap, ClosesWithoutReopening) {
    // True sends the press to the popup and the release to the card; false sends both to the card.
    bool pressReachesPopup = GetParam();
    CardHost host;
    QTest::mouseMove(host.card, host.cardCentre());
    host.click();
    ASSERT_TRUE(waitUntil([&] { return host.card->detailsPopover() && host.card->detailsPopover()->isVisible(); }));
    QPointer<DetailsPopover> popover = host.card->detailsPopover();

    if (pressReachesPopup) {
        // The press goes to the popup at the card's centre, mapped through global coordinates, and
        // the release goes to the card.
        QTest::mousePress(popover, Qt::LeftButton, {}, popover->mapFromGlobal(host.card->mapToGlobal(host.cardCentre())));
        QTest::mouseRelease(host.card, Qt::LeftButton, {}, host.cardCentre());
    } else {
        host.click();
    }
    // A fixed wait rather than a poll, so the test also catches the details reopening within it.
    spinEventLoop(100);
    EXPECT_FALSE(host.viewModel->isShowDetails());
    EXPECT_TRUE(popover.isNull());
    EXPECT_EQ(host.card->detailsPopover(), nullptr);
    // Hover is still set because the pointer never left, so the fill settles at the lit 0.7 with
    // the outline back at 0.
    ASSERT_TRUE(waitUntil([&] { return host.settled(0.7, 0.0); })) << "still under the pointer, outline gone";

    // The next tap opens the details again.
    host.click();
    ASSERT_TRUE(waitUntil([&] { return host.card->detailsPopover() != nullptr; }));
    // Each opening makes a new popover object, since the old one was deleted on close.
    EXPECT_NE(host.card->detailsPopover(), popover.data());
}

INSTANTIATE_TEST_SUITE_P(PressRoutes, SecondTap, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "PressOnPopup" : "PressOnCard"; });

// Two cards one above the other in a popup, as the status item's popover holds them.
struct TwoCardHost {
    // Set up like CardHost, but with two cards 10 pixels apart in a 160-high Qt::Popup at (400,
    // 100). The pointer is parked at (260, 150), in the window's lower corner.
    TwoCardHost() {
        DIContainer::shared().container().registerService<IObserverCPUWithStorage>(
            [sampler = cpuSampler](di::Resolver&) { return sampler; });
        window = std::make_unique<QWidget>(nullptr, Qt::Popup);
        window->setFixedSize(270, 160);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(10, 10, 10, 10);
        layout->setSpacing(10);
        for (int i = 0; i < 2; ++i) {
            models[i] = std::make_shared<FakeCPUViewModel>();
            cards[i] = new MonitoringCPUView(models[i], std::make_shared<VMFactory>(), window.get());
            layout->addWidget(cards[i]);
        }
        layout->addStretch(1);
        window->move(400, 100);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        QTest::mouseMove(window.get(), QPoint(260, 150));
        spinEventLoop(20);
    }
    ~TwoCardHost() {
        window.reset();
        spinEventLoop(10);
        DIContainer::shared().container().removeAll();
    }

    // The pointer moves to the middle of card i; the platform routes the motion, to the
    // open popup while one holds the pointer.
    void pointAt(int i) { QTest::mouseMove(cards[i], cards[i]->rect().center()); }
    // Card i's centre in window coordinates, for events sent through the window handle.
    QPoint inWindow(int i) const { return cards[i]->mapTo(window.get(), cards[i]->rect().center()); }
    // A press and release at the middle of card i, sent to the window as the platform
    // sends them: the open popup takes the press.
    void clickOn(int i) {
        pointAt(i);
        QTest::mousePress(window->windowHandle(), Qt::LeftButton, {}, inWindow(i));
        QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, {}, inWindow(i));
    }
    // True only if a popover exists and is visible.
    bool detailsShown(int i) const { return cards[i]->detailsPopover() && cards[i]->detailsPopover()->isVisible(); }

    std::shared_ptr<FakeObserverCPU> cpuSampler = std::make_shared<FakeObserverCPU>();
    std::shared_ptr<FakeCPUViewModel> models[2];
    MonitoringCPUView* cards[2] = {};
    std::unique_ptr<QWidget> window;
};

// With card 0's details open, pointer motion still lights whichever card is under it. While the
// pointer is on the popover body, neither card is hovered.
TEST(MonitoringCardFrame, WhileDetailsAreOpenTheCardUnderThePointerLights) {
    TwoCardHost host;
    host.clickOn(0);
    ASSERT_TRUE(waitUntil([&] { return host.detailsShown(0); }));
    DetailsPopover* popover = host.cards[0]->detailsPopover();

    host.pointAt(1);
    ASSERT_TRUE(waitUntil([&] { return host.models[1]->isHover(); })) << "the other card lights under the pointer";
    EXPECT_FALSE(host.models[0]->isHover());
    // The hovered card reaches the lit fill even though the other card's popover holds the
    // pointer.
    ASSERT_TRUE(waitUntil([&] { return std::abs(host.cards[1]->fillOpacity() - MonitoringCardFrame::kLitFill) < 1e-6; }));

    // Onto the details popover: no card is under the pointer.
    QTest::mouseMove(popover, popover->bodyRect().center());
    ASSERT_TRUE(waitUntil([&] { return !host.models[1]->isHover(); }));
    EXPECT_FALSE(host.models[0]->isHover());

    host.pointAt(0);
    ASSERT_TRUE(waitUntil([&] { return host.models[0]->isHover(); }));
    EXPECT_FALSE(host.models[1]->isHover());
    EXPECT_TRUE(host.detailsShown(0)) << "moving the pointer leaves the details open";
}

// A single click on card 1 must both close card 0's details and open card 1's. Both models'
// toggles stay at 1, so card 0's close comes from the press outside its popover, not from a
// toggle.
TEST(MonitoringCardFrame, OneClickOnAnotherCardClosesTheOpenDetailsAndOpensItsOwn) {
    TwoCardHost host;
    host.clickOn(0);
    ASSERT_TRUE(waitUntil([&] { return host.detailsShown(0); }));
    QPointer<DetailsPopover> first = host.cards[0]->detailsPopover();

    host.clickOn(1);
    ASSERT_TRUE(waitUntil([&] { return host.detailsShown(1); })) << "the clicked card's details open at once";
    EXPECT_FALSE(host.models[0]->isShowDetails());
    ASSERT_TRUE(waitUntil([&] { return first.isNull(); })) << "the first details are released";
    EXPECT_EQ(host.models[0]->toggles, 1);
    EXPECT_EQ(host.models[1]->toggles, 1);
    // The pointer now rests on card 1, so card 0 is not hovered.
    EXPECT_FALSE(host.models[0]->isHover()) << "the pointer is on the other card";

    // A click on the card whose details are open only closes them.
    host.clickOn(1);
    // A fixed wait, so the test would see the details reopening.
    spinEventLoop(100);
    EXPECT_FALSE(host.models[1]->isShowDetails());
    EXPECT_EQ(host.cards[1]->detailsPopover(), nullptr);
    // The closing click on card 1 leaves its toggle count at 1.
    EXPECT_EQ(host.models[1]->toggles, 1);
    EXPECT_FALSE(host.models[0]->isShowDetails());
}

// The value label is the card's last TextView child. A new text is shown at once with progress
// below 1, then fades until progress is exactly 1.0.
TEST(MonitoringCardFrame, CpuValueFadesToItsNewText) {
    CardHost host;
    auto* value = host.card->findChildren<TextView*>().back();
    ASSERT_EQ(value->text(), "0 %");
    host.viewModel->text.set("42 %");
    ASSERT_TRUE(waitUntil([&] { return value->text() == "42 %"; }));
    EXPECT_LT(value->progress(), 1.0);
    ASSERT_TRUE(waitUntil([&] { return value->progress() == 1.0; }));
}

}  // namespace

// PaintLog records the regions painted in the window from when it is made. The same sample again
// must paint nothing. A changed value may paint only within the union of the value's old and new
// geometry.
TEST(MonitoringCardFrame, ASampleRepaintsOnlyATextThatChanged) {
    CardHost host;
    auto* value = host.card->findChildren<TextView*>().back();
    host.viewModel->text.set("42 %");
    // Waits for both the new text and the end of its fade, so the later log does not include this
    // fade's repaints.
    ASSERT_TRUE(waitUntil([&] { return !value->isFading() && value->text() == "42 %"; }));
    // Lets the last repaints land before the log is created.
    spinEventLoop(50);

    const QRect before(value->mapTo(host.window.get(), QPoint(0, 0)), value->size());
    rendersupport::PaintLog log(host.window.get());
    host.viewModel->text.set("42 %");  // the next sample, same text
    // Long enough for any repaint that the repeated text would cause.
    spinEventLoop(100);
    EXPECT_TRUE(log.painted.isEmpty()) << "nothing changed, nothing is drawn";

    host.viewModel->text.set("7 %");
    ASSERT_TRUE(waitUntil([&] { return !value->isFading() && value->text() == "7 %"; }));
    spinEventLoop(50);
    // The text's place before and after (a shorter text moves to the trailing edge).
    const QRect text = before.united(QRect(value->mapTo(host.window.get(), QPoint(0, 0)), value->size()));
    EXPECT_FALSE(log.painted.isEmpty());
    EXPECT_TRUE(text.contains(log.painted.boundingRect()))
        << "only the value's area, not the card: " << log.painted.boundingRect().x() << "," << log.painted.boundingRect().y()
        << " " << log.painted.boundingRect().width() << "x" << log.painted.boundingRect().height();
}
