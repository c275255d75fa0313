#include "views/details/DetailsCardBackground.h"

#include <QPainter>

#include "views/ContinuousRoundedRect.h"

DetailsCardBackground::DetailsCardBackground(int spacing, QWidget* parent) : QWidget(parent), column_(new QVBoxLayout(this)) {
    column_->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column_->setSpacing(spacing);
}

void DetailsCardBackground::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(continuousRoundedRect(rect(), kCornerRadius), QColor::fromRgbF(1, 1, 1, 0.7f));
}
