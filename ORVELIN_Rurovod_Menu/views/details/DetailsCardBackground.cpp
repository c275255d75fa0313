/*
 * Sets up the padded column and hands painting to a BackgroundLayer. The layer's function fills a
 * continuous rounded rectangle of the given area in white at 0.7 opacity, and paintEvent only
 * forwards to it.
 */
#include "views/details/DetailsCardBackground.h"

#include <QPainter>

#include "views/ContinuousRoundedRect.h"

DetailsCardBackground::DetailsCardBackground(int spacing, QWidget* parent)
    : QWidget(parent), column_(new QVBoxLayout(this)), background_([](QPainter& painter, const QRectF& area) {
          painter.setRenderHint(QPainter::Antialiasing);
          painter.fillPath(continuousRoundedRect(area, kCornerRadius), QColor::fromRgbF(1, 1, 1, 0.7f));
      }) {
    column_->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    // The spacing between the column's rows comes from the caller: 4 for a disk row, 8 for a
    // network card.
    column_->setSpacing(spacing);
}

void DetailsCardBackground::paintEvent(QPaintEvent* event) { background_.paint(*this, *event); }
