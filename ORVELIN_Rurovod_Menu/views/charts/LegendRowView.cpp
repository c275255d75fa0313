/*
 * Lays out one legend row from left to right: the dot, the title, a stretch that pushes the value
 * to the right edge, then the value. The title and the value share one font and colour.
 */
#include "views/charts/LegendRowView.h"

#include <QHBoxLayout>

#include "views/Color.h"
#include "views/Fonts.h"
#include "views/common/LegendDot.h"
#include "views/common/TextView.h"

LegendRowView::LegendRowView(const QColor& dotColor, const QString& title, QWidget* parent) : QWidget(parent) {
    const QFont font = Fonts::font(Fonts::medium, 12);
    const QColor color = Palette::qcolor(Palette::text);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(new LegendDot(dotColor), 0, Qt::AlignVCenter);
    row->addWidget(new TextView(title, font, color));
    row->addStretch(1);
    value_ = new TextView({}, font, color);
    value_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The value starts empty until setValue, and each later text animates in.
    value_->setAnimatesChanges(true);
    row->addWidget(value_);
}

void LegendRowView::setValue(const QString& value) { value_->setText(value); }
