#include <gtest/gtest.h>

#include <QGraphicsDropShadowEffect>
#include <QTest>
#include <cmath>
#include <memory>
#include <numbers>

#include "support/RenderSupport.h"
#include "views/Color.h"
#include "support/TestSupport.h"
#include "views/charts/DoughnutChartView.h"
#include "views/charts/DoughnutPanelView.h"

using namespace rendersupport;

namespace {

// The colour in the middle of the ring at a share of the way round, clockwise from twelve.
QColor ringAt(const QImage& image, double share, double strokeWidth = 30) {
    double radius = (std::min(image.width(), image.height()) - strokeWidth) / 2;
    double angle = share * 2 * std::numbers::pi;
    return image.pixelColor(int(image.width() / 2.0 + radius * std::sin(angle)),
                            int(image.height() / 2.0 - radius * std::cos(angle)));
}

QImage drawn(std::vector<DoughnutSegment> segments) {
    DoughnutChartView view;
    view.resize(150, 150);
    view.setData({std::move(segments), 30, 0});
    return render(view);
}

TEST(DoughnutChartView, SegmentsTakeTheirShareInOrderAndTheTransparentRestStaysEmpty) {
    const QColor app = Palette::qcolor(Palette::appMemory), wired = Palette::qcolor(Palette::wiredMemory),
                 compressed = Palette::qcolor(Palette::compressedMemory);
    QImage image = drawn({{9.5, app}, {2.25, wired}, {1.5, compressed}, {2.75, Qt::transparent}});
    EXPECT_TRUE(near(ringAt(image, 0.02), app));
    EXPECT_TRUE(near(ringAt(image, 9.4 / 16), app));
    EXPECT_TRUE(near(ringAt(image, 10.6 / 16), wired));
    EXPECT_TRUE(near(ringAt(image, 12.5 / 16), compressed));
    EXPECT_EQ(ringAt(image, 14.5 / 16).alpha(), 0);
    EXPECT_EQ(image.pixelColor(75, 75).alpha(), 0);  // the hole
}

TEST(DoughnutChartView, ZeroOrNegativeSumDrawsAnEmptyRing) {
    for (const auto& segments : {std::vector<DoughnutSegment>{{0, Qt::red}, {0, Qt::blue}},
                                 std::vector<DoughnutSegment>{{-3, Qt::red}, {1, Qt::transparent}, {-1, Qt::blue}},
                                 std::vector<DoughnutSegment>{{NAN, Qt::red}},
                                 std::vector<DoughnutSegment>{}}) {
        QImage image = drawn(segments);
        EXPECT_EQ(countOpaque(image, image.rect()), 0);
        for (double f : DoughnutChartView::fractions(segments)) EXPECT_EQ(f, 0);
    }
}

TEST(DoughnutChartView, ANegativeSegmentCountsAsZero) {
    // A negative "other" slice (categories above the used space): the categories share the ring.
    QImage image = drawn({{1, Qt::red}, {-0.5, QColor(0, 255, 0)}, {1, Qt::blue}});
    EXPECT_TRUE(near(ringAt(image, 0.25), Qt::red));
    EXPECT_TRUE(near(ringAt(image, 0.75), Qt::blue));
    EXPECT_EQ(countNear(image, image.rect(), QColor(0, 255, 0), 40), 0);
    auto shares = DoughnutChartView::fractions({{1, Qt::red}, {-0.5, Qt::green}, {1, Qt::blue}});
    EXPECT_EQ(shares, (std::vector<double>{0.5, 0, 0.5}));
}

TEST(DoughnutChartView, NewDataGlidesFromTheDrawnShares) {
    DoughnutChartView view;
    view.resize(150, 150);
    view.setData({{{1, Qt::red}, {1, Qt::blue}}, 30, 0});
    view.setData({{{3, Qt::red}, {1, Qt::blue}, {1, Qt::green}}, 30, 1000});
    ASSERT_TRUE(view.isAnimating());
    // A segment that was not there starts at nothing.
    EXPECT_EQ(view.shownFractions(), (std::vector<double>{0.5, 0.5, 0}));
}

}  // namespace

// The memory doughnut's shadow: a glide that only moves the borders between coloured
// segments blurs nothing; one that moves the coloured arc's end blurs at most once a
// frame and far less often than it draws; and the shadow looks as Qt's drop-shadow effect
// draws it around the same ring.
// Memory that keeps its shares (sampled every 2 s) draws what is drawn: nothing is
// repainted, neither the ring nor its shadow.
TEST(DoughnutPanelView, TheSameSharesAgainRepaintNothing) {
    const DoughnutChartData data{{{9, Palette::qcolor(Palette::appMemory)}, {2, Palette::qcolor(Palette::wiredMemory)}, {5, Qt::transparent}},
                                 30, 1000};
    QWidget window;
    window.resize(320, 170);
    DoughnutPanelView panel(130, 150, &window);
    panel.setGeometry(0, 10, 320, 150);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    panel.setChartData(data);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !panel.chart()->isAnimating(); }, 10000));
    testsupport::spinEventLoop(30);
    PaintLog log(&window);
    panel.setChartData(data);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !panel.chart()->isAnimating(); }, 10000));
    testsupport::spinEventLoop(30);
    EXPECT_TRUE(log.painted.isEmpty()) << log.painted.boundingRect().width() << " x " << log.painted.boundingRect().height();
}

TEST(DoughnutPanelView, TheShadowIsBlurredOnlyWhenTheRingsOutlineMoves) {
    const QColor app = Palette::qcolor(Palette::appMemory), wired = Palette::qcolor(Palette::wiredMemory);
    auto memory = [&](double used, double wiredShare) {
        return DoughnutChartData{{{used * (1 - wiredShare), app}, {used * wiredShare, wired}, {16 - used, Qt::transparent}}, 30, 1000};
    };
    QWidget window;
    window.resize(320, 170);
    DoughnutPanelView panel(130, 150, &window);
    panel.setGeometry(0, 10, 320, 150);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto glideTo = [&](const DoughnutChartData& data) {
        panel.setChartData(data);
        EXPECT_TRUE(testsupport::waitUntil([&] { return !panel.chart()->isAnimating(); }, 10000));
        testsupport::spinEventLoop(30);
        return panel.chart()->glide().frameCount();
    };
    glideTo(memory(10, 0.2));
    int blurs = panel.shadowBlurs();
    EXPECT_GT(glideTo(memory(10, 0.6)), 10);
    EXPECT_EQ(panel.shadowBlurs(), blurs) << "the segments' borders moved, the outline did not";

    blurs = panel.shadowBlurs();
    // The arc's end moves ~22 pixels. A model of the screen takes each frame's drawing
    // (made whole offscreen) only where a repaint was asked for: during the glide it is
    // at most a level off anywhere, and after it, exact.
    QImage screen = window.grab().toImage();
    auto log = std::make_unique<PaintLog>(&window);
    panel.setChartData(memory(11, 0.6));
    int worst = 0;
    long stale = 0;
    auto compare = [&] {
        if (log->painted.isEmpty()) return;
        const QRegion painted = log->painted;
        log.reset();
        const QImage after = window.grab().toImage();
        log = std::make_unique<PaintLog>(&window);
        stale = 0;
        for (int y = 0; y < after.height(); ++y)
            for (int x = 0; x < after.width(); ++x) {
                if (painted.contains(QPoint(x, y))) screen.setPixel(x, y, after.pixel(x, y));
                const QColor a = screen.pixelColor(x, y), b = after.pixelColor(x, y);
                const int d = std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
                worst = std::max(worst, d);
                stale += d > 0;
            }
    };
    while (panel.chart()->isAnimating()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        compare();
    }
    testsupport::spinEventLoop(30);
    compare();
    log.reset();
    EXPECT_LE(worst, 1) << "a frame left pixels of the one before on the screen";
    EXPECT_EQ(stale, 0) << "pixels left behind after the glide";
    const int frames = panel.chart()->glide().frameCount();
    EXPECT_GT(panel.shadowBlurs(), blurs);
    EXPECT_LE(panel.shadowBlurs() - blurs, frames);

    // The reference: the same ring under Qt's effect.
    QWidget reference;
    reference.resize(window.size());
    DoughnutPanelView plain(130, 150, &reference);
    plain.setGeometry(panel.geometry());
    DoughnutChartView ring(&plain);
    auto data = memory(11, 0.6);
    data.animationMilliseconds = 0;
    ring.setData(data);
    ring.setGeometry(panel.chart()->geometry());
    auto* effect = new QGraphicsDropShadowEffect(&ring);
    effect->setColor(QColor::fromRgbF(0, 0, 0, 0.33f));
    effect->setBlurRadius(2);
    effect->setOffset(0, 0);
    ring.setGraphicsEffect(effect);
    const QImage ours = window.grab().toImage(), qts = reference.grab().toImage();
    worst = 0;
    for (int y = 0; y < ours.height(); ++y)
        for (int x = 0; x < ours.width(); ++x) {
            const QColor a = ours.pixelColor(x, y), b = qts.pixelColor(x, y);
            worst = std::max({worst, std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
        }
    EXPECT_LE(worst, 3) << "the shadow differs from Qt's drop-shadow effect";
}
