#include <gtest/gtest.h>

#include <QWidget>
#include <clocale>
#include <cmath>
#include <limits>

#include "support/RenderSupport.h"
#include "views/Color.h"
#include "views/common/ProgressBarView.h"

using namespace rendersupport;

namespace {

struct BarCase {
    double percent;
    const char* label;
    int fillFrom, fillTo;  // columns (of 300) where the fill is expected to end, inclusive range
};

// Index of the last column whose middle row shows the fill colour, -1 for none.
int lastFilledColumn(const QImage& image) {
    const QColor fill = Palette::qcolor(Palette::accent);
    int last = -1;
    for (int x = 0; x < image.width(); ++x)
        // Rows 1 and 8: above and below the white label.
        if (near(image.pixelColor(x, 1), fill, 30) || near(image.pixelColor(x, 8), fill, 30)) last = x;
    return last;
}

TEST(ProgressBarView, FillAndLabelFollowThePercentAndStayInsideTheTrack) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const BarCase cases[] = {
        {0, "0.00 %", -1, 2},  // round ends: at most a sliver
        {100, "100.00 %", 297, 299},
        {33.333, "33.33 %", 95, 101},
        {99.996, "100.00 %", 296, 299},
        {150, "150.00 %", 297, 299},
        {-20, "-20.00 %", -1, -1},
        {nan, "nan %", -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The bar sits inside a larger parent so that anything drawn outside would show.
        QWidget parent;
        parent.resize(320, 30);
        ProgressBarView bar(c.percent, &parent);
        bar.setGeometry(10, 10, 300, 10);
        EXPECT_EQ(ProgressBarView::labelText(c.percent), QString::fromUtf8(c.label));
        QImage whole = render(parent);
        EXPECT_EQ(countOpaque(whole, QRect(0, 0, 320, 10)), 0);
        EXPECT_EQ(countOpaque(whole, QRect(0, 20, 320, 10)), 0);
        EXPECT_EQ(countOpaque(whole, QRect(0, 0, 10, 30)), 0);
        EXPECT_EQ(countOpaque(whole, QRect(310, 0, 10, 30)), 0);
        int last = lastFilledColumn(render(bar));
        EXPECT_GE(last, c.fillFrom);
        EXPECT_LE(last, c.fillTo);
    }
}

TEST(ProgressBarView, LabelIgnoresTheUserLocale) {
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    std::string saved = old ? old : "C";
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) GTEST_SKIP() << "no German locale installed";
    EXPECT_EQ(ProgressBarView::labelText(33.333), QStringLiteral("33.33 %"));
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(ProgressBarView, AChangeGlidesToTheNewWidthWhileTheLabelChangesAtOnce) {
    ProgressBarView bar(10);
    bar.resize(300, 10);
    bar.show();
    bar.setPercent(90);
    EXPECT_EQ(bar.percent(), 90);
    QImage now = render(bar);
    // Right after the change the fill is still near its old width.
    EXPECT_LT(lastFilledColumn(now), 60);
}

}  // namespace
