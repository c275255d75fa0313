/*
 * Builds a fixed-size panel, kWidth wide and as tall as given, with a bold title at the top, and
 * paints the popover background across it.
 */
#include "views/DetailsPlaceholderView.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "views/Color.h"
#include "views/Fonts.h"
#include "views/PopoverBackground.h"

DetailsPlaceholderView::DetailsPlaceholderView(const QString& title, int height, QWidget* parent) : QWidget(parent) {
    setFixedSize(kWidth, height);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 16, 10, 10);
    auto* label = new QLabel(title, this);
    label->setFont(Fonts::font(Fonts::bold, 14));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Palette::qcolor(Palette::text));
    label->setPalette(palette);
    // Shifts the title 6 px in from the layout's 10 px margin.
    label->setContentsMargins(6, 0, 0, 0);
    column->addWidget(label);
    // The stretch takes the spare height, keeping the title at the top.
    column->addStretch(1);
}

void DetailsPlaceholderView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), popoverBackground(QRectF(rect()), layoutDirection()));
}
