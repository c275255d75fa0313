#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPathStroker>
#include <QPen>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <memory>

#include "support/RenderSupport.h"
#include "support/TestSupport.h"
#include "views/Color.h"
#include "views/charts/LineChartView.h"
#include "views/charts/LoadGraphView.h"

using namespace rendersupport;

namespace {

// A chart drawn at once (no glide), 240 x 120, with or without grid.
struct Chart {
    explicit Chart(std::vector<double> values, bool grid = false, QColor color = Palette::qcolor(Palette::accent)) {
        view.resize(240, 120);
        view.setTopLine(LineChartTopLine{color});
        auto data = LoadGraphView::makeChartData(values, color, grid);
        data.animationMilliseconds = 0;
        view.setData(data);
    }
    QImage image() { return render(view); }
    LineChartView view;
};

// Alpha of the fill at the bottom of the column: above 0 where the area reaches.
bool filledAt(const QImage& image, int x, int y) { return image.pixelColor(x, y).alpha() > 20; }

TEST(LineChartView, FewerThanTwoValuesShowTheNoDataTextAndNoArea) {
    for (const auto& values : {std::vector<double>{}, std::vector<double>{42}}) {
        Chart chart(values);
        QImage image = chart.image();
        // No area at the bottom corners, where a line would have filled.
        EXPECT_FALSE(filledAt(image, 5, 115));
        EXPECT_FALSE(filledAt(image, 235, 115));
        // The text sits in the middle in the text colour.
        EXPECT_GT(countNear(image, QRect(60, 40, 120, 40), Palette::qcolor(Palette::text), 40), 10);
        EXPECT_EQ(chart.view.data().noDataText, QStringLiteral("No Data"));
    }
}

TEST(LineChartView, TwoValuesDrawTheAreaAndTheTopLine) {
    Chart chart({50, 50});
    QImage image = chart.image();
    EXPECT_FALSE(filledAt(image, 120, 30));  // above the line: nothing
    EXPECT_TRUE(filledAt(image, 120, 100));  // under it: the gradient
    // The top line at half height is the line colour at full opacity.
    EXPECT_TRUE(near(image.pixelColor(120, 60), Palette::qcolor(Palette::accent), 20));
    // The fill is lighter at the bottom than at the top of the area (0.75 to 0.15).
    EXPECT_GT(image.pixelColor(120, 70).alpha(), image.pixelColor(120, 115).alpha());
}

struct RangeCase {
    std::vector<double> values;
    double bottom, top;
};

TEST(LineChartView, ValueAxisSpansZeroToHundredAndWidensForTheData) {
    const RangeCase cases[] = {
        {{}, 0, 100},
        {{5, 40, 12}, 0, 100},
        {{10, 250}, 0, 250},
        {{-20, 30}, -20, 100},
        {{NAN, 120}, 0, 120},
    };
    for (const auto& c : cases) {
        auto [bottom, top] = LineChartView::valueRange(c.values, 0, 100);
        EXPECT_EQ(bottom, c.bottom);
        EXPECT_EQ(top, c.top);
    }
}

TEST(LineChartView, AValueAboveHundredRaisesTheTopInsteadOfLeavingTheChart) {
    // 250 is the top: the line reaches the upper edge there, and 125 sits at half height.
    Chart chart({125, 125, 250});
    QImage image = chart.image();
    EXPECT_FALSE(filledAt(image, 3, 40));
    EXPECT_TRUE(filledAt(image, 3, 80));
    EXPECT_TRUE(filledAt(image, 237, 5));
}

// The rows of column x drawn in the line colour at full opacity.
std::vector<int> lineRows(const QImage& image, int x, QColor color) {
    std::vector<int> rows;
    for (int y = 0; y < image.height(); ++y)
        if (near(image.pixelColor(x, y), color, 16)) rows.push_back(y);
    return rows;
}

TEST(LineChartView, TopLineOnTheAxisTopOrBottomIsDrawnWhole) {
    struct Case {
        const char* name;
        std::vector<double> values;
        std::vector<int> rows;  // of the 120-high chart, in the middle column
    } cases[] = {
        {"at the axis top", {100, 100}, {0, 1, 2}},
        {"at zero", {0, 0}, {117, 118, 119}},
        {"highest value raising the top", {250, 250, 250}, {0, 1, 2}},
        {"lowest value lowering the bottom", {-20, -20}, {117, 118, 119}},
    };
    const QColor color = Palette::qcolor(Palette::accent);
    for (const auto& c : cases) {
        Chart chart(c.values, false, color);
        EXPECT_EQ(lineRows(chart.image(), 120, color), c.rows) << c.name << ": all three pixels of the line";
    }
}

TEST(LineChartView, GridIsDrawnOnlyWhenShown) {
    const QColor grid = Palette::qcolor(Palette::grid, 0.85);
    Chart shown({}, true);
    Chart hidden({}, false);
    // Column 0 is a vertical grid line, row 0 a horizontal one.
    EXPECT_TRUE(near(shown.image().pixelColor(0, 20), grid));
    EXPECT_TRUE(near(shown.image().pixelColor(20, 0), grid));
    EXPECT_EQ(shown.view.data().grid.verticalLines, 24);
    EXPECT_EQ(shown.view.data().grid.horizontalLines, 12);
    EXPECT_EQ(hidden.image().pixelColor(0, 20).alpha(), 0);

    // The grid follows a new size: its last lines lie on the new edges.
    shown.view.resize(300, 150);
    const QImage wider = shown.image();
    EXPECT_TRUE(near(wider.pixelColor(299, 20), grid));
    EXPECT_TRUE(near(wider.pixelColor(20, 149), grid));
}

TEST(LineChartView, AShorterThenLongerHistoryGlidesWithoutAJumpAtItsNewestEnd) {
    LineChartView view;
    view.resize(240, 120);
    std::vector<double> full;
    for (int i = 0; i < 30; ++i) full.push_back(i);
    auto data = LoadGraphView::makeChartData(full, Qt::red, false);
    data.animationMilliseconds = 0;
    view.setData(data);

    // The sampler drops the oldest sample, then appends the new one, in one turn.
    data.animationMilliseconds = 1000;
    data.values.assign(full.begin() + 1, full.end());
    view.setData(data);
    data.values.push_back(95);
    view.setData(data);

    ASSERT_TRUE(view.isAnimating());
    ASSERT_EQ(view.shownValues().size(), 30u);
    // The glide starts from the drawing as it was: the newest point still at 29.
    EXPECT_DOUBLE_EQ(view.shownValues().back(), 29);
    EXPECT_DOUBLE_EQ(view.shownValues()[1], 1);
}

TEST(LineChartView, FirstLineRisesFromTheBottomOfTheAxis) {
    LineChartView view;
    view.resize(240, 120);
    view.setData(LoadGraphView::makeChartData({30, 60}, Qt::red, false));
    ASSERT_TRUE(view.isAnimating());
    EXPECT_DOUBLE_EQ(view.shownValues()[0], 0);
    EXPECT_DOUBLE_EQ(view.shownValues()[1], 0);
}

// A shape filled whole and strip by strip, on the chart's background, at a pixel ratio.
QImage filled(const QPainterPath& shape, const QBrush& brush, qreal ratio, bool inStrips) {
    QImage image((QSizeF(300, 140) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(QColor(240, 240, 245));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!inStrips) painter.fillPath(shape, brush);
    for (const auto& [column, piece] : inStrips ? LineChartView::columnStrips(shape, ratio) : std::map<int, QPainterPath>{})
        painter.fillPath(piece, brush);
    return image;
}

int largestChannelDifference(const QImage& a, const QImage& b) {
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q))});
        }
    return largest;
}

// The chart fills its area and top line in strips of whole pixel columns: the pixels must
// be those of one fill (a cut between pixels leaves a seam). Curves, which the
// rasteriser draws as curves, are not cut.
TEST(LineChartView, StripsFillTheSamePixelsAsTheWholeShape) {
    auto polyline = [](double amplitude, double step) {
        QPolygonF line;
        for (int i = 0; i < 60; ++i)
            line << QPointF(300.0 * i / 59, 138.5 - amplitude * (0.5 + 0.5 * std::sin(i * step)));
        return line;
    };
    auto areaUnder = [](const QPolygonF& line) {
        QPainterPath area;
        area.moveTo(line.first().x(), 140);
        for (const QPointF& p : line) area.lineTo(p);
        area.lineTo(line.last().x(), 140);
        area.closeSubpath();
        return area;
    };
    auto stroked = [](const QPolygonF& line, Qt::PenCapStyle cap, Qt::PenJoinStyle join) {
        QPainterPath path;
        path.addPolygon(line);
        QPen pen(Qt::black, 3, Qt::SolidLine, cap, join);
        pen.setMiterLimit(10);
        return QPainterPathStroker(pen).createStroke(path);
    };
    QLinearGradient gradient(0, 0, 0, 140);
    gradient.setColorAt(0, QColor(10, 132, 255, 191));
    gradient.setColorAt(1, QColor(10, 132, 255, 38));
    const QColor line(10, 132, 255);
    const struct {
        const char* name;
        QPainterPath shape;
        QBrush brush;
        bool cut;
    } cases[] = {
        {"area under an almost flat line", areaUnder(polyline(3, 0.3)), gradient, true},
        {"area under a zigzag", areaUnder(polyline(110, 1.7)), gradient, true},
        {"mitred top line of a zigzag", stroked(polyline(110, 1.7), Qt::FlatCap, Qt::MiterJoin), line, true},
        {"round-joined line (curves)", stroked(polyline(40, 1.1), Qt::RoundCap, Qt::RoundJoin), line, false},
    };
    for (qreal ratio : {1.0, 1.5, 2.0})
        for (const auto& c : cases) {
            const auto strips = LineChartView::columnStrips(c.shape, ratio);
            if (c.cut) EXPECT_GE(strips.size(), std::size_t(300 * ratio / LineChartView::kStripPixels)) << c.name;
            else EXPECT_EQ(strips.size(), 1u) << c.name;
            // Rounding where a strip's edge cuts an edge of the shape moves a level or so.
            EXPECT_LE(largestChannelDifference(filled(c.shape, c.brush, ratio, false), filled(c.shape, c.brush, ratio, true)), 3)
                << c.name << " at pixel ratio " << ratio;
        }
}

// A glide repaints the rows the line and its area cover before and after, strip by strip:
// a line along the bottom repaints the bottom rows, a single peak only the strips around it.
TEST(LineChartView, AGlideRepaintsOnlyTheRowsTheDrawingCovers) {
    QWidget window;
    window.resize(300, 140);
    LineChartView chart(&window);
    chart.setGeometry(window.rect());
    chart.setTopLine(LineChartTopLine{Palette::qcolor(Palette::accent)});
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto glideTo = [&](std::vector<double> values) {
        chart.setData(LoadGraphView::makeChartData(values, Qt::red, false));
        return testsupport::waitUntil([&] { return !chart.isAnimating(); }, 10000);
    };
    std::vector<double> low(30, 2);
    ASSERT_TRUE(glideTo(low));
    testsupport::spinEventLoop(50);
    {
        PaintLog log(&window);
        std::vector<double> lowAgain(30, 6);
        ASSERT_TRUE(glideTo(lowAgain));
        testsupport::spinEventLoop(50);
        ASSERT_FALSE(log.painted.isEmpty());
        // 6 % of 140 rows is 8 rows; the 3-pixel line and antialiasing add 3.
        EXPECT_GE(log.painted.boundingRect().top(), 140 - 14) << "rows above the line were repainted";
    }
    {
        PaintLog log(&window);
        std::vector<double> peak = low;
        peak[15] = 90;
        ASSERT_TRUE(glideTo(peak));
        testsupport::spinEventLoop(50);
        // Point 15 of 30 lies at x = 155; its neighbours' segments reach 145-166.
        QRegion tall;
        for (const QRect& r : log.painted)
            if (r.top() < 100) tall += r;
        ASSERT_FALSE(tall.isEmpty());
        EXPECT_GE(tall.boundingRect().left(), 96);
        EXPECT_LE(tall.boundingRect().right(), 224);
        EXPECT_LT(log.painted.boundingRect().top(), 20) << "the peak itself was repainted";
    }
}

// A history that keeps its values (a machine at rest), given again, draws what is drawn:
// neither the glide's start nor its end asks for a repaint.
TEST(LineChartView, TheSameHistoryAgainRepaintsNothing) {
    QWidget window;
    window.resize(260, 140);
    LineChartView chart(&window);
    chart.setGeometry(window.rect());
    chart.setTopLine(LineChartTopLine{Palette::qcolor(Palette::accent)});
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    std::vector<double> values;
    for (int i = 0; i < 30; ++i) values.push_back(i % 3 * 20 + 5);
    chart.setData(LoadGraphView::makeChartData(values, Qt::red, true));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !chart.isAnimating(); }, 10000));
    testsupport::spinEventLoop(50);
    PaintLog log(&window);
    chart.setData(LoadGraphView::makeChartData(values, Qt::red, true));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !chart.isAnimating(); }, 10000));
    testsupport::spinEventLoop(50);
    EXPECT_TRUE(log.painted.isEmpty()) << log.painted.boundingRect().width() << " x " << log.painted.boundingRect().height();
}

// Counts the paint events a widget receives.
class PaintCount : public QObject {
public:
    explicit PaintCount(QWidget* widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++count;
        return false;
    }
};

// Two charts laid one over the other, as the CPU details show the user and system loads,
// given new histories in the same turn: each frame of their glides is one repaint of
// both, not one per chart (each chart's frame repaints the other one under or over it).
TEST(LineChartView, ChartsLaidOverEachOtherGlideInOneRepaintPerFrame) {
    QWidget window;
    window.resize(260, 150);
    LineChartView below(&window), above(&window);
    for (LineChartView* chart : {&below, &above}) {
        chart->setGeometry(window.rect());
        chart->setTopLine(LineChartTopLine{Palette::qcolor(Palette::accent)});
    }
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto history = [](double low, double high) {
        std::vector<double> values;
        for (int i = 0; i < 30; ++i) values.push_back(i % 2 ? high : low);
        return values;
    };
    for (LineChartView* chart : {&below, &above}) chart->setData(LoadGraphView::makeChartData(history(10, 20), Qt::red, false));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !below.isAnimating() && !above.isAnimating(); }, 10000));
    testsupport::spinEventLoop(50);

    PaintCount belowPaints(&below), abovePaints(&above);
    // Every point jumps across half the chart: a glide at the full frame rate. The second
    // history comes a few milliseconds after the first, as the work between two charts'
    // updates takes.
    below.setData(LoadGraphView::makeChartData(history(80, 5), Qt::red, false));
    QElapsedTimer between;
    between.start();
    while (between.elapsed() < 3) {
    }
    above.setData(LoadGraphView::makeChartData(history(60, 0), Qt::blue, false));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !below.isAnimating() && !above.isAnimating(); }, 10000));
    testsupport::spinEventLoop(50);
    const int frames = above.glide().frameCount();
    ASSERT_GT(frames, 30);
    EXPECT_GT(abovePaints.count, 1);
    // The first drawing (progress 0) and the frames; late frames are skipped.
    EXPECT_LE(abovePaints.count, frames + 1);
    EXPECT_EQ(belowPaints.count, abovePaints.count) << "both are drawn in the same repaints";
}

}  // namespace

// Every frame of a glide, drawn offscreen and compared with the frame before: each pixel
// it changes lies in what the chart asked to repaint, and what it asked for is the band
// between the old and the new line, not the area down to the chart's bottom nor anything
// outside the chart; the frames laid on only where they asked to be show what a whole
// drawing shows, to the level.
TEST(LineChartView, AGlideFrameRepaintsThePixelsItChangesAndLittleMore) {
    struct Case {
        const char* name;
        std::vector<double> from, to;
        bool topLine;
    };
    std::vector<double> zigzag, shifted, flat(30, 40), raised(30, 46), tall(30, 40);
    for (int i = 0; i < 30; ++i) zigzag.push_back(i % 2 ? 70 : 30);
    for (int i = 0; i < 30; ++i) shifted.push_back(i % 2 ? 30 : 70);
    tall[20] = 160;  // raises the axis top: every point moves down
    for (const Case& c : {Case{"a flat line rising", flat, raised, true}, Case{"a history shifted by one", zigzag, shifted, true},
                          Case{"the axis top raised", flat, tall, true}, Case{"no top line", zigzag, shifted, false}}) {
        QWidget window;
        window.resize(300, 160);
        LineChartView chart(&window);
        const QRect chartArea(20, 10, 260, 140);
        chart.setGeometry(chartArea);
        if (c.topLine) chart.setTopLine(LineChartTopLine{Palette::qcolor(Palette::accent)});
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        chart.setData(LoadGraphView::makeChartData(c.from, Palette::qcolor(Palette::accent), true));
        ASSERT_TRUE(testsupport::waitUntil([&] { return !chart.isAnimating(); }, 10000));
        testsupport::spinEventLoop(50);

        QImage before = window.grab().toImage();
        // What the screen shows: each frame drawn only where it asked to be.
        QImage screen = before;
        int worst = 0;
        // Grabbing paints too: the log lives only between two grabs.
        auto log = std::make_unique<PaintLog>(&window);
        chart.setData(LoadGraphView::makeChartData(c.to, Palette::qcolor(Palette::accent), true));
        long changed = 0, repainted = 0, outside = 0;
        int frames = 0, unchanged = 0;
        QRegion beyondChart;
        auto compare = [&] {
            if (log->painted.isEmpty()) return;
            const QRegion painted = log->painted;
            log.reset();
            // What the window shows after the frame, had it all been repainted.
            const QImage after = window.grab().toImage();
            // The region's top left lands at the offset.
            window.render(&screen, painted.boundingRect().topLeft(), painted);
            log = std::make_unique<PaintLog>(&window);
            for (int y = 0; y < after.height(); ++y)
                for (int x = 0; x < after.width(); ++x) {
                    const QColor a = screen.pixelColor(x, y), b = after.pixelColor(x, y);
                    const int d = std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
                    worst = std::max(worst, d);
                }
            const long changedBefore = changed;
            for (int y = 0; y < after.height(); ++y)
                for (int x = 0; x < after.width(); ++x)
                    if (after.pixel(x, y) != before.pixel(x, y)) {
                        ++changed;
                        if (!painted.contains(QPoint(x, y))) ++outside;
                    }
            if (changed == changedBefore) ++unchanged;
            for (const QRect& r : painted) repainted += qint64(r.width()) * r.height();
            beyondChart += painted.subtracted(chartArea);
            ++frames;
            before = after;
        };
        while (chart.isAnimating()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            compare();
        }
        testsupport::spinEventLoop(30);
        compare();
        ASSERT_GT(frames, 1) << c.name;
        ASSERT_GT(changed, 0) << c.name;
        EXPECT_EQ(outside, 0) << c.name << ": changed pixels that no repaint asked for";
        EXPECT_EQ(unchanged, 0) << c.name << ": repaints that changed no pixel";
        EXPECT_EQ(worst, 0) << c.name << ": the frames drawn where they asked differ from whole drawings";
        EXPECT_TRUE(beyondChart.isEmpty()) << c.name << ": repainted outside the chart";
        // The band between two lines half a pixel apart, with a pixel of antialiasing on
        // either side, over a few columns of a steep line: a few times what changes in it.
        EXPECT_LT(repainted, 8 * changed) << c.name << ": " << repainted << " pixels repainted for " << changed << " changed";
    }
}
