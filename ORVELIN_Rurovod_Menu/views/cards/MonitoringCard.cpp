/*
 * Builds the shared pieces of card content: tinted icons, medium-weight texts, and title rows made
 * of both.
 */
#include "views/cards/MonitoringCard.h"

#include "views/Color.h"
#include "views/Fonts.h"
#include "views/Symbols.h"

namespace CardParts {

QLabel* icon(const QString& symbol, int side, QWidget* parent) {
    auto* label = new QLabel(parent);
    qreal ratio = parent ? parent->devicePixelRatioF() : 1.0;
    // The icon is rendered at a ratio of at least 2, so a 14-side icon is 28 × 28 pixels even on a
    // 1× screen or without a parent. A denser screen's own ratio is used as it is.
    label->setPixmap(Symbols::symbol(symbol, QSize(side, side), Palette::qcolor(Palette::text), std::max<qreal>(ratio, 2.0)));
    label->setFixedSize(side, side);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

TextView* text(double size, bool animatesChanges, QWidget* parent) {
    auto* view = new TextView({}, Fonts::font(Fonts::medium, size), Palette::qcolor(Palette::text), parent);
    view->setAnimatesChanges(animatesChanges);
    return view;
}

QHBoxLayout* titleRow(const QString& symbol, TextView* title, QWidget* parent) {
    // The row has no parent here; the caller adds it to a layout, which takes it over.
    auto* row = new QHBoxLayout;
    row->setSpacing(kRowSpacing);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(icon(symbol, 14, parent), 0, Qt::AlignVCenter);
    // A long title (a disk's name) gives way to the value beside it.
    title->setElideMode(Qt::ElideRight);
    row->addWidget(title, 0, Qt::AlignVCenter);
    return row;
}

}  // namespace CardParts
