#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QLabel>
#include <QMenu>
#include <QCursor>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include "DIContainer.h"
#include "GeneralAssembly.h"
#include "ObserversAssembly.h"
#include "core/Localized.h"
#include "core/VMFactory.h"
#include "sampling/ObserverProtocols.h"
#include "support/TestSupport.h"
#include "views/MainView.h"
#include "views/ScrollMaskView.h"
#include "views/cards/MonitoringCPUView.h"
#include "views/cards/MonitoringConnectedDevicesView.h"
#include "views/cards/MonitoringInternalDiskView.h"
#include "views/cards/MonitoringNetworkView.h"
#include "views/cards/MonitoringRAMView.h"

namespace {

// Receives the deep links the views open.
class LinkCatcher : public QObject {
    Q_OBJECT
public:
    LinkCatcher() { QDesktopServices::setUrlHandler(QStringLiteral("ovc"), this, "open"); }
    ~LinkCatcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("ovc")); }
    QStringList opened;

public slots:
    void open(const QUrl& url) { opened << url.toString(); }
};

class MainViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& container = DIContainer::shared().container();
        if (!container.resolve<IObserverCPUWithStorage>()) {
            GeneralAssembly().assemble(container);
            ObserversAssembly().assemble(container);
        }
    }
    std::shared_ptr<VMFactory> factory = std::make_shared<VMFactory>();
};

TEST_F(MainViewTest, ModelAndCardsAreMadeWhenTheViewIsFirstShownAndGoWithIt) {
    testing::internal::CaptureStdout();
    auto view = std::make_unique<MainView>(factory);
    EXPECT_FALSE(view->isInstalled());
    EXPECT_EQ(view->cpuCard(), nullptr) << "a view that is never shown makes no view models";
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    testing::internal::CaptureStdout();
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    view->hide();
    view->show();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "main init\n") << "once per view, however often shown";
    EXPECT_TRUE(view->isInstalled());
    EXPECT_EQ(view->size(), QSize(270, 370));
    ASSERT_NE(view->cpuCard(), nullptr);
    ASSERT_NE(view->connectedDevicesCard(), nullptr);
    std::weak_ptr<IMonitoringCPUViewModel> cardModel = view->cpuCard()->viewModel();

    testing::internal::CaptureStdout();
    view.reset();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "main deinit\n");
    EXPECT_TRUE(cardModel.expired()) << "the cards' view models go with the view";
}

TEST_F(MainViewTest, TheCardsFollowEachOtherInTheirOrderAcrossTheListsWidth) {
    MainView view(factory);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    std::vector<QWidget*> cards{view.cpuCard(), view.ramCard(), view.internalDiskCard(), view.networkCard(),
                                view.connectedDevicesCard()};
    for (size_t i = 0; i < cards.size(); ++i) {
        EXPECT_EQ(cards[i]->x(), 10);
        EXPECT_EQ(cards[i]->width(), 270 - 20);
        if (i > 0) {
            EXPECT_EQ(cards[i]->y(), cards[i - 1]->geometry().bottom() + 1 + 10) << "spacing 10";
        }
    }
    EXPECT_EQ(view.cardList()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

TEST_F(MainViewTest, ScrollingUnderAStillPointerMovesTheHoverWithTheCards) {
    MainView view(factory);
    view.move(300, 100);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // A taller first card makes the list scroll by whole cards.
    view.cpuCard()->setFixedHeight(200);
    ASSERT_TRUE(testsupport::waitUntil([&] { return view.cardList()->verticalScrollBar()->maximum() > 100; }));
    std::vector<MonitoringCardFrame*> cards{view.cpuCard(), view.ramCard(), view.internalDiskCard(), view.networkCard(),
                                            view.connectedDevicesCard()};
    auto hovered = [&] {
        std::vector<bool> out;
        out.push_back(view.cpuCard()->viewModel()->isHover());
        out.push_back(view.ramCard()->viewModel()->isHover());
        out.push_back(view.internalDiskCard()->viewModel()->isHover());
        out.push_back(view.networkCard()->viewModel()->isHover());
        out.push_back(view.connectedDevicesCard()->viewModel()->isHover());
        return out;
    };
    auto underPointer = [&] {
        std::vector<bool> out;
        for (auto* card : cards) {
            QPoint at = card->mapFromGlobal(QCursor::pos());
            QPoint inList = view.cardList()->viewport()->mapFromGlobal(QCursor::pos());
            out.push_back(card->rect().contains(at) && view.cardList()->viewport()->rect().contains(inList));
        }
        return out;
    };

    // The pointer on the first card, near its lower edge.
    QTest::mouseMove(view.cpuCard(), QPoint(100, 190));
    ASSERT_TRUE(testsupport::waitUntil([&] { return view.cpuCard()->viewModel()->isHover(); }));
    const std::vector<bool> before = underPointer();

    // One notch of the wheel, the pointer still; the card hands the wheel on to the list.
    QWidget* viewport = view.cardList()->viewport();
    const QPoint local = viewport->mapFromGlobal(QCursor::pos());
    QWheelEvent wheel(QPointF(local), QPointF(QCursor::pos()), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &wheel);
    ASSERT_GT(view.cardList()->verticalScrollBar()->value(), 0);
    const std::vector<bool> after = underPointer();
    ASSERT_NE(after, before) << "the scroll moved another card under the pointer";
    EXPECT_FALSE(after[0]);
    EXPECT_EQ(hovered(), after) << "only the card now under the pointer is lit";
}

TEST_F(MainViewTest, LogoTitleAndTheGapBetweenThemOpenTheCompanionApplication) {
    LinkCatcher links;
    MainView view(factory);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QWidget* link = view.productLink();
    ASSERT_NE(link, nullptr);
    auto* logo = link->findChild<QLabel*>();
    ASSERT_NE(logo, nullptr);
    QPoint onLogo = logo->geometry().center();
    QPoint inGap(logo->geometry().right() + 4, logo->geometry().center().y());
    QPoint onTitle(link->width() - 10, link->height() / 2);
    for (QPoint at : {onLogo, inGap, onTitle}) QTest::mouseClick(link, Qt::LeftButton, {}, at);
    EXPECT_EQ(links.opened, QStringList({"ovc://opn", "ovc://opn", "ovc://opn"}));
}

TEST_F(MainViewTest, MenuOffersSettingsThenQuit) {
    LinkCatcher links;
    MainView view(factory);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    ASSERT_NE(view.menu(), nullptr);
    auto actions = view.menu()->actions();
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(actions[0]->text().toStdString(), Localized::settings());
    EXPECT_EQ(actions[1]->text().toStdString(), Localized::quit());
    EXPECT_EQ(view.menuButton()->size(), QSize(18, 18));
    actions[0]->trigger();
    EXPECT_EQ(links.opened, QStringList({"ovc://set"}));
}

TEST(ScrollMaskView, FadesTheTopAndBottomTenPointsAndKeepsTheMiddle) {
    QImage mask = ScrollMaskView::fadeMask(QSize(40, 100), 10);
    auto alpha = [&](int y) { return qAlpha(mask.pixel(20, y)); };
    EXPECT_LT(alpha(0), 20) << "the outer edge is erased";
    EXPECT_LT(alpha(99), 20);
    EXPECT_GT(alpha(5), 90);
    EXPECT_LT(alpha(5), 165) << "halfway through the band, about half visible";
    EXPECT_GT(alpha(94), 90);
    EXPECT_LT(alpha(94), 165);
    for (int y : {0, 2, 4, 6, 8}) EXPECT_LE(alpha(y), alpha(y + 1)) << "rising into the list at " << y;
    for (int y = 10; y < 90; ++y) ASSERT_EQ(alpha(y), 255) << "fully visible at " << y;
}

}  // namespace

#include "MainView_test.moc"
