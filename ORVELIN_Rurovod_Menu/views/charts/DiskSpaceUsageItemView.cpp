/*
 * Lays out one legend row: colour dot, category title, a stretch, then a grid cell where the size
 * text and a spinner overlap. setItem chooses which of the two shows by opacity: empty size text
 * shows the spinner, any text shows the size. The constructor ends by calling setItem, so the
 * first state already follows the item.
 */
#include "views/charts/DiskSpaceUsageItemView.h"

#include <QGridLayout>
#include <QHBoxLayout>

#include "views/Color.h"
#include "views/Fonts.h"
#include "views/common/ActivityIndicatorView.h"
#include "views/common/LegendDot.h"
#include "views/common/TextView.h"

DiskSpaceUsageItemView::DiskSpaceUsageItemView(const IDiskFileSpaceUsageItem& item, QWidget* parent) : QWidget(parent) {
    const QFont font = Fonts::font(Fonts::medium, 12);
    const QColor color = Palette::qcolor(Palette::text);
    const auto hex = InternalDiskUsageTypes::colorHex(item.type());
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    // A type without a colour hex still gets a dot, drawn transparent.
    row->addWidget(new LegendDot(hex ? Palette::qcolor(*hex) : QColor(Qt::transparent)), 0, Qt::AlignVCenter);
    row->addWidget(new TextView(QString::fromStdString(InternalDiskUsageTypes::title(item.type())), font, color));
    row->addStretch(1);
    // The size and the spinner share one place; only one of them is seen.
    auto* place = new QGridLayout;
    place->setContentsMargins(0, 0, 0, 0);
    size_ = new TextView({}, font, color);
    size_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    spinner_ = new ActivityIndicatorView(0.5);
    spinner_->setFixedSize(14, 14);
    place->addWidget(size_, 0, 0, Qt::AlignRight | Qt::AlignVCenter);
    // Both widgets sit in cell (0, 0): the size is right-aligned and the spinner is centred.
    place->addWidget(spinner_, 0, 0, Qt::AlignCenter);
    row->addLayout(place);
    setItem(item);
}

void DiskSpaceUsageItemView::setItem(const IDiskFileSpaceUsageItem& item) {
    const QString text = QString::fromStdString(item.sizeFormatted());
    size_->setText(text);
    // Opacity decides visibility; neither widget is removed from the layout.
    size_->setOpacity(text.isEmpty() ? 0 : 1);
    spinner_->setOpacity(text.isEmpty() ? 1 : 0);
}
