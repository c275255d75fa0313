/*
 * Builds one disk card as three lines and a bar. The first line pairs the icon and name with the
 * size; the next two pair the used and available captions with their figures. In each line the
 * trailing text is right-aligned after a stretch. The constructor leaves the trailing texts and
 * the name empty and fills them through setItem, which later updates call again, so the row is
 * built once and only its texts and bar change.
 */
#include "views/details/ConnectedDiskItemView.h"

#include <QHBoxLayout>
#include <QLabel>

#include "core/Localized.h"
#include "views/Color.h"
#include "views/Fonts.h"
#include "views/Symbols.h"
#include "views/common/ProgressBarView.h"
#include "views/common/TextView.h"

namespace {

QString text(const std::string& s) { return QString::fromStdString(s); }

// A line of a leading part, a flexible space and a trailing text.
TextView* addLine(QVBoxLayout* column, QWidget* leading) {
    // The stretch between the two parts pushes the trailing text to the far edge; the text is
    // returned so the caller can set it later.
    auto* line = new QHBoxLayout;
    line->setSpacing(8);
    line->addWidget(leading);
    line->addStretch(1);
    auto* trailing = new TextView({}, Fonts::font(Fonts::medium, 12), Palette::qcolor(Palette::text));
    trailing->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    line->addWidget(trailing);
    column->addLayout(line);
    return trailing;
}

}  // namespace

ConnectedDiskItemView::ConnectedDiskItemView(const IConnectedDiskItem& item, QWidget* parent) : DetailsCardBackground(4, parent) {
    const QFont font = Fonts::font(Fonts::medium, 12);
    const QColor color = Palette::qcolor(Palette::text);

    // The label: the drive icon fitted into 12 x 12, then the name.
    auto* label = new QWidget;
    auto* labelRow = new QHBoxLayout(label);
    labelRow->setContentsMargins(0, 0, 0, 0);
    labelRow->setSpacing(6);
    auto* icon = new QLabel;
    icon->setFixedSize(12, 12);
    // The pixmap is drawn at the device pixel ratio the widget has when it is built.
    icon->setPixmap(Symbols::symbol(Symbols::externaldrive, {12, 12}, color, devicePixelRatioF()));
    labelRow->addWidget(icon);
    name_ = new TextView({}, font, color);
    name_->setElideMode(Qt::ElideRight);  // the size beside it keeps its room
    labelRow->addWidget(name_);
    size_ = addLine(column(), label);
    usageSize_ = addLine(column(), new TextView(text(Localized::diskUsed()), font, color));
    availableSize_ = addLine(column(), new TextView(text(Localized::diskAvaliable()), font, color));
    // The bar starts at the item's own percent, so the setPercent call in setItem below sees no
    // change and does not animate.
    bar_ = new ProgressBarView(item.usagePercentage());
    column()->addWidget(bar_);
    // TextView does not animate changes by default, so these first texts appear at once.
    setItem(item);
}

void ConnectedDiskItemView::setItem(const IConnectedDiskItem& item) {
    name_->setText(text(item.name()));
    size_->setText(text(item.size()));
    usageSize_->setText(text(item.usageSize()));
    availableSize_->setText(text(item.availableSize()));
    bar_->setPercent(item.usagePercentage());
}
