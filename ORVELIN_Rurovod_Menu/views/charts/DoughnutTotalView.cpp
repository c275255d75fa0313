/*
 * Works out the sizes at which a doughnut's total and its unit fit inside the ring's hole, and
 * draws them. place() gives the offsets of both texts from the widget's centre. inkReach() turns
 * those offsets into the distance from the centre to the farthest corner of the texts' ink.
 * layoutFor() tries sizes from the largest down and keeps the first that fits. paintEvent draws
 * with the same place() call, so what is measured is what is drawn.
 */
#include "views/charts/DoughnutTotalView.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

#include "views/Color.h"
#include "views/Fonts.h"

namespace {
// The gap at full size; it shrinks with the texts, e.g. at total size 10 it is 4 * 10 / 14 ≈ 2.86.
constexpr int kSpacing = 4;

QFont totalFont(int pixelSize) { return Fonts::font(Fonts::bold, pixelSize); }
QFont unitFont(int pixelSize) { return Fonts::font(Fonts::bold, pixelSize); }

// Where paintEvent puts the two texts, relative to the widget's centre: the number's
// left end, the unit's left end and the shared baseline.
struct Placement {
    double totalX, unitX, baseline;
};

// Starting at x = -width / 2 centres the whole line. A baseline of -height / 2 + ascent puts the
// centre of the number's line box on the widget's centre.
Placement place(const QString& total, const QString& unit, const DoughnutTotalView::Layout& layout) {
    QFontMetricsF big(totalFont(layout.totalPixelSize)), small(unitFont(layout.unitPixelSize));
    const double width = big.horizontalAdvance(total) + kSpacing * layout.scale() + small.horizontalAdvance(unit);
    const double x = -width / 2;
    return {x, x + big.horizontalAdvance(total) + kSpacing * layout.scale(), -big.height() / 2 + big.ascent()};
}

// The farthest point of the texts' ink from the centre.
double inkReach(const QString& total, const QString& unit, const DoughnutTotalView::Layout& layout) {
    const Placement at = place(total, unit, layout);
    // tightBoundingRect is relative to the text's baseline origin, so translating it to the
    // placement gives the ink relative to the centre.
    QRectF ink = QFontMetricsF(totalFont(layout.totalPixelSize)).tightBoundingRect(total).translated(at.totalX, at.baseline);
    ink |= QFontMetricsF(unitFont(layout.unitPixelSize)).tightBoundingRect(unit).translated(at.unitX, at.baseline);
    double reach = 0;
    // The corners of the union of both boxes are used, so the reach can exceed the ink itself but
    // never falls short of it.
    for (QPointF corner : {ink.topLeft(), ink.topRight(), ink.bottomLeft(), ink.bottomRight()})
        reach = std::max(reach, std::hypot(corner.x(), corner.y()));
    return reach;
}

}  // namespace

DoughnutTotalView::Layout DoughnutTotalView::layoutFor(const QString& total, const QString& unit, double holeDiameter) {
    Layout layout;
    // The default full sizes, 14 and 10.
    if (holeDiameter <= 0) return layout;
    const double radius = holeDiameter / 2 - kHoleMargin;
    // With 14 and 0.5 this is 7, so the loop tries 14, 13, … 7.
    const int smallest = int(std::ceil(kTotalPixelSize * kMinimumScale));
    for (int size = kTotalPixelSize; size >= smallest; --size) {
        layout.totalPixelSize = size;
        // The unit keeps its ratio to the number, rounded, e.g. total 11 gives 10 * 11 / 14 ≈
        // 7.86, so 8; it is never below 1.
        layout.unitPixelSize = std::max(1, int(std::lround(double(kUnitPixelSize) * size / kTotalPixelSize)));
        if (inkReach(total, unit, layout) <= radius) return layout;
    }
    // The loop's last try, size 7, is still in layout.
    return layout;  // the minimum scale, reaching over the ring
}

DoughnutTotalView::DoughnutTotalView(const QString& unit, QWidget* parent) : QWidget(parent), unit_(unit) {
    // Mouse events go to the widgets beneath the text.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void DoughnutTotalView::setTotal(const QString& total) {
    // The memory's total comes with every sample, the same each time.
    if (total == total_) return;
    total_ = total;
    relayout();
}

void DoughnutTotalView::setHoleDiameter(double diameter) {
    // Unlike setTotal, the same diameter given again still redoes the layout.
    holeDiameter_ = diameter;
    relayout();
}

void DoughnutTotalView::relayout() {
    layout_ = layoutFor(total_, unit_, holeDiameter_);
    // sizeHint depends on layout_, so the layout must hear of the new size.
    updateGeometry();
    update();
}

void DoughnutTotalView::setOpacity(double opacity) {
    opacity_ = opacity;
    update();
}

QSize DoughnutTotalView::sizeHint() const {
    QFontMetricsF big(totalFont(layout_.totalPixelSize)), small(unitFont(layout_.unitPixelSize));
    const double width = big.horizontalAdvance(total_) + kSpacing * layout_.scale() + small.horizontalAdvance(unit_);
    // Only the number's font sets the height; the unit, being smaller, fits within it.
    return {int(std::ceil(width)), int(std::ceil(big.height()))};
}

void DoughnutTotalView::paintEvent(QPaintEvent*) {
    // Fully transparent, nothing is drawn, e.g. while the panel is loading.
    if (opacity_ <= 0) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setOpacity(opacity_);
    painter.setPen(Palette::qcolor(Palette::accent));
    const Placement at = place(total_, unit_, layout_);
    const QPointF centre(width() / 2.0, height() / 2.0);
    painter.setFont(totalFont(layout_.totalPixelSize));
    painter.drawText(centre + QPointF(at.totalX, at.baseline), total_);
    painter.setFont(unitFont(layout_.unitPixelSize));
    painter.drawText(centre + QPointF(at.unitX, at.baseline), unit_);
}
