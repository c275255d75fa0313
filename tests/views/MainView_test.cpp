/*
 * Tests the popover's root view MainView: its cards and view models are made once on first show
 * and released with it, the five cards are stacked in order, wheel scrolling moves the hover with
 * the cards, a chart glide in the details repaints only texts of the root, and the product link
 * and menu open ovc links or report that nothing opens them. Helpers find the cards by their
 * position in the scroll area named CardList. LinkCatcher points the XDG folders at a temporary
 * directory and catches ovc links. FadedList checks ScrollMaskView's bands against a computed
 * erase.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QTemporaryDir>
#include <fstream>
#include <optional>
#include <QLabel>
#include <QMenu>
#include <QCursor>
#include <QPainter>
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
#include "support/RenderSupport.h"
#include "support/TestSupport.h"
#include "views/MainView.h"
#include "views/PopoverBackground.h"
#include "views/PopoverWarmUp.h"
#include "views/ScrollMaskView.h"
#include "views/cards/MonitoringCPUView.h"
#include "views/cards/MonitoringConnectedDevicesView.h"
#include "views/cards/MonitoringInternalDiskView.h"
#include "views/cards/MonitoringNetworkView.h"
#include "views/cards/MonitoringRAMView.h"
#include "views/charts/LineChartView.h"
#include "views/charts/LoadGraphView.h"
#include "views/common/TextView.h"

namespace {

// The five cards of a view in their order, found as its children (none before it is installed).
struct Cards {
    // Every pointer is null when cardsOf finds no matching list.
    MonitoringCPUView* cpu;
    MonitoringRAMView* ram;
    MonitoringInternalDiskView* internalDisk;
    MonitoringNetworkView* network;
    MonitoringConnectedDevicesView* connectedDevices;
    // In list order, from the CPU card to the connected-devices card.
    std::vector<MonitoringCardFrame*> all() const { return {cpu, ram, internalDisk, network, connectedDevices}; }
};

// Found by object name, so renaming the scroll area in MainView breaks every lookup.
QScrollArea* cardListOf(const QWidget& view) { return view.findChild<QScrollArea*>(QStringLiteral("CardList")); }

// The cards carry no meta-object of their own, so they are told apart by their place and type.
Cards cardsOf(const QWidget& view) {
    // Empty until the list has its content widget, that is, before the view is installed.
    QScrollArea* list = cardListOf(view);
    if (!list || !list->widget()) return {};
    // Only direct children of the content count, so frames nested in a card are not picked up.
    const auto frames = list->widget()->findChildren<MonitoringCardFrame*>(Qt::FindDirectChildrenOnly);
    // Any count but five yields all-null cards rather than a partial match.
    if (frames.size() != 5) return {};
    // A frame of the wrong type at a position yields null for that card only.
    return {dynamic_cast<MonitoringCPUView*>(frames[0]), dynamic_cast<MonitoringRAMView*>(frames[1]),
            dynamic_cast<MonitoringInternalDiskView*>(frames[2]), dynamic_cast<MonitoringNetworkView*>(frames[3]),
            dynamic_cast<MonitoringConnectedDevicesView*>(frames[4])};
}

// Receives the deep links the views open. The desktop's folders are private ones, with a
// companion's desktop entry for ovc links when it is installed.
class LinkCatcher : public QObject {
    Q_OBJECT
public:
    explicit LinkCatcher(bool companionInstalled = true) {
        // For each variable the old value is saved, then the variable is pointed at a subfolder of
        // the temporary directory named after it, so no desktop entry of the machine is seen.
        for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_DIRS"}) {
            const char* value = std::getenv(name);
            saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
            const std::string folder = folders_.filePath(name).toStdString();
            QDir().mkpath(QString::fromStdString(folder));
            setenv(name, folder.c_str(), 1);
        }
        // The entry declares a handler for x-scheme-handler/ovc, which makes an ovc link count as
        // openable.
        if (companionInstalled) {
            QDir().mkpath(folders_.filePath("XDG_DATA_HOME/applications"));
            std::ofstream(folders_.filePath("XDG_DATA_HOME/applications/companion.desktop").toStdString())
                << "[Desktop Entry]\nType=Application\nName=Companion\nExec=companion %u\n"
                   "MimeType=x-scheme-handler/ovc;\n";
        }
        // From here on, QDesktopServices::openUrl with an ovc link calls the slot open on this
        // object.
        QDesktopServices::setUrlHandler(QStringLiteral("ovc"), this, "open");
    }
    // The handler is removed first, then each variable is restored, and any that was absent before
    // is unset again.
    ~LinkCatcher() override {
        QDesktopServices::unsetUrlHandler(QStringLiteral("ovc"));
        for (const auto& [name, value] : saved_) {
            if (value) setenv(name.c_str(), value->c_str(), 1);
            else unsetenv(name.c_str());
        }
    }
    // The handler is looked up off the main thread: the link opens a moment later.
    bool openedAll(int count) {
        return testsupport::waitUntil([&] { return opened.size() >= count; }, 10000);
    }
    // Every caught link as a string, in the order it arrived.
    QStringList opened;

private:
    // Removed with its contents when the catcher is destroyed.
    QTemporaryDir folders_;
    // A variable's name with its prior value; nullopt means it was unset.
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;

public slots:
    void open(const QUrl& url) { opened << url.toString(); }
};

class MainViewTest : public ::testing::Test {
protected:
    // The shared container is assembled only once per process, detected by whether the CPU
    // observer already resolves.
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
    // Stdout is captured to prove that merely constructing the view prints nothing.
    testing::internal::CaptureStdout();
    auto view = std::make_unique<MainView>(factory);
    EXPECT_FALSE(view->isInstalled());
    EXPECT_EQ(cardsOf(*view).cpu, nullptr) << "a view that is never shown makes no view models";
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    testsupport::CapturedStdout captured;
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    view->hide();
    view->show();
    // The hide and the second show must not print a second "main init".
    EXPECT_EQ(captured.take(), "main init\n") << "once per view, however often shown";
    EXPECT_TRUE(view->isInstalled());
    EXPECT_EQ(view->size(), QSize(270, 370));
    const Cards cards = cardsOf(*view);
    ASSERT_NE(cards.cpu, nullptr);
    ASSERT_NE(cards.connectedDevices, nullptr);
    // A weak pointer, so the test itself does not keep the card's view model alive.
    std::weak_ptr<IMonitoringCPUViewModel> cardModel = cards.cpu->viewModel();

    testing::internal::CaptureStdout();
    view.reset();
    // Destroying the view prints "main deinit" exactly once.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "main deinit\n");
    EXPECT_TRUE(cardModel.expired()) << "the cards' view models go with the view";
}

TEST_F(MainViewTest, TheCardsFollowEachOtherInTheirOrderAcrossTheListsWidth) {
    MainView view(factory);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const auto cards = cardsOf(view).all();
    for (size_t i = 0; i < cards.size(); ++i) {
        // 270 - 20: the list's width less a margin of 10 on each side.
        EXPECT_EQ(cards[i]->x(), 10);
        EXPECT_EQ(cards[i]->width(), 270 - 20);
        if (i > 0) {
            // geometry().bottom() is the card's last pixel row, so +1 is the first row below it
            // and +10 the spacing. For a card at y 10 and 80 high: bottom 89, so the next card
            // starts at 100.
            EXPECT_EQ(cards[i]->y(), cards[i - 1]->geometry().bottom() + 1 + 10) << "spacing 10";
        }
    }
    EXPECT_EQ(cardListOf(view)->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

TEST_F(MainViewTest, ScrollingUnderAStillPointerMovesTheHoverWithTheCards) {
    MainView view(factory);
    view.move(300, 100);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // A taller first card makes the list scroll by whole cards.
    const Cards card = cardsOf(view);
    QScrollArea* list = cardListOf(view);
    // A 200-pixel first card makes the content far taller than the list, so scrolling is possible;
    // the scroll bar's maximum tells once the layout has caught up.
    card.cpu->setFixedHeight(200);
    ASSERT_TRUE(testsupport::waitUntil([&] { return list->verticalScrollBar()->maximum() > 100; }));
    const auto cards = card.all();
    // The hover as the view models hold it, in card order.
    auto hovered = [&] {
        std::vector<bool> out;
        out.push_back(card.cpu->viewModel()->isHover());
        out.push_back(card.ram->viewModel()->isHover());
        out.push_back(card.internalDisk->viewModel()->isHover());
        out.push_back(card.network->viewModel()->isHover());
        out.push_back(card.connectedDevices->viewModel()->isHover());
        return out;
    };
    // The hover as geometry gives it. A card counts only if it contains the pointer and the
    // pointer lies inside the visible viewport, since a card scrolled out of view can still
    // contain the point in its own coordinates.
    auto underPointer = [&] {
        std::vector<bool> out;
        for (auto* card : cards) {
            QPoint at = card->mapFromGlobal(QCursor::pos());
            QPoint inList = list->viewport()->mapFromGlobal(QCursor::pos());
            out.push_back(card->rect().contains(at) && list->viewport()->rect().contains(inList));
        }
        return out;
    };

    // The pointer on the first card, near its lower edge.
    QTest::mouseMove(card.cpu, QPoint(100, 190));
    // The hover reaches the view model through events, so the test waits for it.
    ASSERT_TRUE(testsupport::waitUntil([&] { return card.cpu->viewModel()->isHover(); }));
    const std::vector<bool> before = underPointer();

    // One notch of the wheel, the pointer still; the card hands the wheel on to the list.
    QWidget* viewport = list->viewport();
    const QPoint local = viewport->mapFromGlobal(QCursor::pos());
    // An angle delta of (0, -120) is one notch toward the end of the list; the pixel delta is
    // empty and the direction is not inverted.
    QWheelEvent wheel(QPointF(local), QPointF(QCursor::pos()), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // Sent straight to the viewport at the pointer's position, without moving the pointer.
    QApplication::sendEvent(viewport, &wheel);
    ASSERT_GT(list->verticalScrollBar()->value(), 0);
    const std::vector<bool> after = underPointer();
    ASSERT_NE(after, before) << "the scroll moved another card under the pointer";
    // The first card has scrolled away from under the pointer.
    EXPECT_FALSE(after[0]);
    EXPECT_EQ(hovered(), after) << "only the card now under the pointer is lit";
}

TEST_F(MainViewTest, AChartGlidingInTheDetailsRepaintsNothingOfTheRootPopover) {
    MainView view(factory);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    MonitoringCPUView* cpuCard = cardsOf(view).cpu;
    // Opening the details through the view model, as a click on the card would.
    cpuCard->viewModel()->setIsShowDetails(true);
    ASSERT_TRUE(testsupport::waitUntil([&] {
        // The popover may not exist yet, so a null one keeps the wait going.
        auto* details = cpuCard->detailsPopover();
        return details && details->isVisible();
    }));
    const auto charts = cpuCard->detailsPopover()->findChildren<LineChartView*>();
    ASSERT_EQ(charts.size(), 2);
    auto settled = [&] {
        return std::none_of(charts.begin(), charts.end(), [](LineChartView* c) { return c->isAnimating(); });
    };
    // The charts' first animation must end before painting is recorded.
    ASSERT_TRUE(testsupport::waitUntil(settled, 10000));
    // The card's outline fades in with the details (0.1 s).
    testsupport::spinEventLoop(400);

    // Records the region of the root view painted from here on, read below as root.painted.
    rendersupport::PaintLog root(&view);
    int chartPaints = 0;
    // Counts every paint event of the first chart and never blocks an event.
    struct Counter : QObject {
        int* count;
        explicit Counter(int* c) : count(c) {}
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint) ++*count;
            return false;
        }
    } counter(&chartPaints);
    charts.front()->installEventFilter(&counter);
    // New histories far from the drawn ones: a glide at the full frame rate.
    std::vector<double> jagged;
    // Thirty values swinging between 95 and 5, far from any drawn history, so the glide is large.
    for (int i = 0; i < 30; ++i) jagged.push_back(i % 2 ? 95 : 5);
    for (LineChartView* chart : charts) chart->setData(LoadGraphView::makeChartData(jagged, Qt::red, false));
    ASSERT_TRUE(testsupport::waitUntil(settled, 10000));
    // A short pass after the glide lets any last paints arrive before the filter is removed.
    testsupport::spinEventLoop(50);
    charts.front()->removeEventFilter(&counter);

    EXPECT_GT(chartPaints, 10) << "the chart glided";
    // The samplers go on meanwhile: a card's text may fade to a new value, nothing else.
    QRegion others = root.painted;
    // Each TextView's rectangle, in the root's coordinates, is removed from the painted region;
    // whatever remains was painted by something else.
    for (auto* text : view.findChildren<TextView*>()) others -= QRect(text->mapTo(&view, QPoint(0, 0)), text->size());
    EXPECT_TRUE(others.isEmpty()) << "repainted outside the texts: " << others.boundingRect().x() << ","
                                  << others.boundingRect().y() << " " << others.boundingRect().width() << "x"
                                  << others.boundingRect().height();
    // Closes the details again before the view is destroyed.
    cpuCard->viewModel()->setIsShowDetails(false);
}

TEST_F(MainViewTest, LogoTitleAndTheGapBetweenThemOpenTheCompanionApplication) {
    LinkCatcher links;
    MainView view(factory);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // The link is found by object name, and the logo is its QLabel child.
    QWidget* link = view.findChild<QWidget*>(QStringLiteral("ProductLink"));
    ASSERT_NE(link, nullptr);
    auto* logo = link->findChild<QLabel*>();
    ASSERT_NE(logo, nullptr);
    // The logo's centre, 4 pixels right of the logo, and 10 pixels in from the link's right edge:
    // logo, gap and title in turn.
    QPoint onLogo = logo->geometry().center();
    QPoint inGap(logo->geometry().right() + 4, logo->geometry().center().y());
    QPoint onTitle(link->width() - 10, link->height() / 2);
    for (QPoint at : {onLogo, inGap, onTitle}) QTest::mouseClick(link, Qt::LeftButton, {}, at);
    // All three clicks must arrive; each opens the same link.
    ASSERT_TRUE(links.openedAll(3));
    EXPECT_EQ(links.opened, QStringList({"ovc://opn", "ovc://opn", "ovc://opn"}));
}

// Without a companion the desktop's opener would give the address to the web browser:
// nothing is opened, and one line says so per click.
TEST_F(MainViewTest, WithoutACompanionTheLinksOpenNothingAndSaySo) {
    // No desktop entry is written, so no application handles ovc links.
    LinkCatcher links(/*companionInstalled=*/false);
    MainView view(factory);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QWidget* link = view.findChild<QWidget*>(QStringLiteral("ProductLink"));
    auto* button = view.findChild<QToolButton*>(QStringLiteral("MenuButton"));
    ASSERT_TRUE(link && button && button->menu());
    testsupport::CapturedStdout output;
    QTest::mouseClick(link, Qt::LeftButton, {}, link->rect().center());
    button->menu()->actions()[0]->trigger();
    // Long enough for both lookups; a link opened late would still be caught below.
    testsupport::waitUntil([] { return false; }, 3000);
    const std::string said = output.take();
    EXPECT_EQ(links.opened, QStringList());
    // One line per attempt, in click order: the link first, then the settings action.
    EXPECT_EQ(said, "No application opens ovc links: ovc://opn is not opened\n"
                    "No application opens ovc links: ovc://set is not opened\n");
}

TEST_F(MainViewTest, MenuOffersSettingsThenQuit) {
    LinkCatcher links;
    MainView view(factory);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    auto* button = view.findChild<QToolButton*>(QStringLiteral("MenuButton"));
    ASSERT_NE(button, nullptr);
    ASSERT_NE(button->menu(), nullptr);
    auto actions = button->menu()->actions();
    // Exactly two entries, settings first and quit second, in the localized texts.
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(actions[0]->text().toStdString(), Localized::settings());
    EXPECT_EQ(actions[1]->text().toStdString(), Localized::quit());
    EXPECT_EQ(button->size(), QSize(18, 18));
    actions[0]->trigger();
    ASSERT_TRUE(links.openedAll(1));
    EXPECT_EQ(links.opened, QStringList({"ovc://set"}));
}

TEST_F(MainViewTest, WarmUpDrawsOffscreenShowingAndPrintingNothingAndKeepsNothing) {
    // Counted before the warm-up, so top-level widgets from earlier tests do not matter.
    const auto windowsBefore = QApplication::topLevelWidgets().size();
    testing::internal::CaptureStdout();
    PopoverWarmUp::run();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "no root view model: no \"main init\"";
    // Widgets scheduled with deleteLater are only destroyed by this flush, so the count below
    // would otherwise include them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (QWidget* window : QApplication::topLevelWidgets()) EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(QApplication::topLevelWidgets().size(), windowsBefore) << "every widget it made is gone";
}

// A list like the popover's: the gradient behind, a scroll area of striped rows (opaque
// and translucent, the way the cards are), and the two fading bands over its ends.
class FadedList : public QWidget {
public:
    explicit FadedList(int rows) {
        // The list spans y 20 to 119, so each 10-pixel band covers y 20 to 29 and 110 to 119, as
        // the geometry test expects.
        setFixedSize(120, 150);
        list = new QScrollArea(this);
        list->setGeometry(0, 20, 120, 100);
        list->setFrameShape(QFrame::NoFrame);
        list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Transparent backgrounds let the gradient painted by paintEvent show through the list.
        list->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
        auto* content = new Stripes;
        // Eight pixels per row: 40 rows give 320 pixels and a scroll maximum of 220, while 10 rows
        // give 80 pixels, which fit in the 100-pixel list.
        content->setFixedSize(120, rows * 8);
        list->setWidget(content);
        // The first band is the one checked at the list's top edge, the second at its bottom edge.
        top = new ScrollMaskView(true, 10, list, this);
        bottom = new ScrollMaskView(false, 10, list, this);
    }
    // Everything drawn, or the background and the list's content apart.
    QImage drawn() { return rendersupport::render(*this); }
    // The same gradient as paintEvent, painted alone for comparison.
    QImage background() {
        QImage image(size(), QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        painter.fillRect(rect(), popoverBackground(QRectF(rect())));
        return image;
    }
    QImage content() {
        QImage image(list->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        // Rendered offset by the scroll value, so the image lines up with what the viewport shows.
        list->widget()->render(&image, QPoint(0, -list->verticalScrollBar()->value()), QRegion(), QWidget::DrawChildren);
        return image;
    }
    void scrollTo(int value) {
        list->verticalScrollBar()->setValue(value);
        // Processing events lets the bands update their visibility for the new position.
        QCoreApplication::processEvents();
    }

    QScrollArea* list;
    ScrollMaskView* top;
    ScrollMaskView* bottom;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), popoverBackground(QRectF(rect())));
    }

private:
    // Rows alternate opaque blue and white at alpha 110: for y / 8 odd the row is blue.
    struct Stripes : QWidget {
        void paintEvent(QPaintEvent*) override {
            QPainter painter(this);
            for (int y = 0; y < height(); y += 8)
                painter.fillRect(0, y, width(), 8, (y / 8) % 2 ? QColor(40, 60, 200) : QColor(255, 255, 255, 110));
        }
    };
};

TEST(ScrollMaskView, TheBandsLookLikeErasingTheListTowardItsEdges) {
    FadedList view(40);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // 100 lies inside 0..220, so both bands are shown.
    view.scrollTo(100);  // away from both ends
    ASSERT_TRUE(view.top->isVisible() && view.bottom->isVisible());

    // What erasing would give: the content's alpha scaled by the mask (0 at the list's
    // edge, rising linearly over 10 pixels to 1), laid over the background.
    const QImage drawn = view.drawn(), background = view.background(), content = view.content();
    const int top = view.list->y(), rows = view.list->height();
    for (int y = 0; y < rows; ++y) {
        // Distance from a row's centre to the nearer list edge. Row 0 gives 0.5 and a mask of
        // 0.05, row 9 gives 9.5 and 0.95, and rows 10 to 89 give 1; row 99 again gives 0.5.
        const double fromEdge = std::min(y, rows - 1 - y) + 0.5;
        const double mask = std::min(1.0, fromEdge / 10.0);
        // Samples near the left edge, the middle and the right edge of the 120-pixel width.
        for (int x : {5, 60, 115}) {
            const QColor c = content.pixelColor(x, y), b = background.pixelColor(x, top + y), d = drawn.pixelColor(x, top + y);
            // The content's alpha after the mask scales it.
            const double a = c.alphaF() * mask;
            // Source-over with the masked alpha: content colour times alpha and mask, plus
            // background times one minus that alpha, scaled to 0..255.
            auto mix = [&](double cc, double bb) { return int(std::lround(255 * (cc * mask * c.alphaF() + bb * (1 - a)))); };
            QColor expected(mix(c.redF(), b.redF()), mix(c.greenF(), b.greenF()), mix(c.blueF(), b.blueF()));
            // A tolerance of 3 per channel absorbs rounding in the drawn image.
            ASSERT_TRUE(rendersupport::near(d, expected, 3))
                << "row " << y << " x " << x << ": drawn " << d.name().toStdString() << ", erased " << expected.name().toStdString();
        }
    }
}

TEST(ScrollMaskView, ABandShowsOnlyWhileTheListIsScrolledAwayFromItsEdge) {
    struct Case {
        const char* name;
        int rows;
        int scroll;  // -1: to the end
        bool top, bottom;
    };
    // At the top only the bottom band shows, at the end only the top one, between the ends both,
    // and with all 10 rows in view neither.
    for (const Case& c : {Case{"at the top", 40, 0, false, true}, Case{"between the ends", 40, 60, true, true},
                          Case{"at the end", 40, -1, true, false}, Case{"all rows in view", 10, 0, false, false}}) {
        FadedList view(c.rows);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        // A scroll of -1 picks the scroll bar's maximum, the last position.
        view.scrollTo(c.scroll < 0 ? view.list->verticalScrollBar()->maximum() : c.scroll);
        EXPECT_EQ(view.top->isVisible(), c.top) << c.name;
        EXPECT_EQ(view.bottom->isVisible(), c.bottom) << c.name;
        // The bands keep their geometry whether shown or hidden.
        EXPECT_EQ(view.top->geometry(), QRect(0, 20, 120, 10)) << c.name;
        EXPECT_EQ(view.bottom->geometry(), QRect(0, 110, 120, 10)) << c.name;
    }
}

}  // namespace

#include "MainView_test.moc"
