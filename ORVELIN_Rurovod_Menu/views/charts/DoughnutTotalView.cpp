#include "views/charts/DoughnutTotalView.h"

#include <QFontMetrics>
#include <QPainter>

#include "views/Color.h"
#include "views/Fonts.h"

namespace {
constexpr int kSpacing = 4;
QFont totalFont() { return Fonts::font(Fonts::bold, 14); }
QFont unitFont() { return Fonts::font(Fonts::bold, 10); }
}  // namespace

DoughnutTotalView::DoughnutTotalView(const QString& unit, QWidget* parent) : QWidget(parent), unit_(unit) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void DoughnutTotalView::setTotal(const QString& total) {
    total_ = total;
    updateGeometry();
    update();
}

void DoughnutTotalView::setOpacity(double opacity) {
    opacity_ = opacity;
    update();
}

QSize DoughnutTotalView::sizeHint() const {
    QFontMetrics big(totalFont()), small(unitFont());
    return {big.horizontalAdvance(total_) + kSpacing + small.horizontalAdvance(unit_), big.height()};
}

void DoughnutTotalView::paintEvent(QPaintEvent*) {
    if (opacity_ <= 0) return;
    QPainter painter(this);
    painter.setOpacity(opacity_);
    painter.setPen(Palette::qcolor(Palette::accent));
    QFontMetrics big(totalFont()), small(unitFont());
    const int width = big.horizontalAdvance(total_) + kSpacing + small.horizontalAdvance(unit_);
    const double x = (this->width() - width) / 2.0;
    const double baseline = (height() - big.height()) / 2.0 + big.ascent();
    painter.setFont(totalFont());
    painter.drawText(QPointF(x, baseline), total_);
    painter.setFont(unitFont());
    painter.drawText(QPointF(x + big.horizontalAdvance(total_) + kSpacing, baseline), unit_);
}
