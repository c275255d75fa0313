/*
 * Paints a circle symbol at the widget's fixed 12 by 12 size and device pixel ratio, and paints
 * nothing for a fully transparent colour.
 */
#include "views/common/LegendDot.h"

#include <QPainter>

#include "views/Symbols.h"

LegendDot::LegendDot(const QColor& color, QWidget* parent) : QWidget(parent), color_(color) {
    setFixedSize(12, 12);
}

void LegendDot::paintEvent(QPaintEvent*) {
    if (color_.alpha() == 0) return;
    QPainter painter(this);
    painter.drawPixmap(0, 0, Symbols::symbol(Symbols::circle, size(), color_, devicePixelRatioF()));
}
