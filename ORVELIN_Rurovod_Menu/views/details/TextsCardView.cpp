/*
 * Builds the two-row card: each row puts a label and a value view in a horizontal layout, and
 * setValues writes the two values in row order.
 */
#include "views/details/TextsCardView.h"

#include <QHBoxLayout>

#include "views/Color.h"
#include "views/Fonts.h"
#include "views/common/TextView.h"

namespace {
// Adds one row to the column and returns its value view, which stays empty until setValues; the
// stretch between label and value pushes the value to the trailing edge.
TextView* addRow(QVBoxLayout* column, const QString& label, bool animates) {
    const QFont font = Fonts::font(Fonts::medium, 12);
    const QColor color = Palette::qcolor(Palette::text);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(new TextView(label, font, color));
    row->addStretch(1);
    auto* value = new TextView({}, font, color);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    value->setAnimatesChanges(animates);
    row->addWidget(value);
    column->addLayout(row);
    return value;
}
}  // namespace

TextsCardView::TextsCardView(const QString& firstLabel, const QString& secondLabel, bool animatesValues, QWidget* parent)
    : DetailsCardBackground(8, parent) {
    firstValue_ = addRow(column(), firstLabel, animatesValues);
    secondValue_ = addRow(column(), secondLabel, animatesValues);
}

void TextsCardView::setValues(const QString& first, const QString& second) {
    firstValue_->setText(first);
    secondValue_->setText(second);
}
