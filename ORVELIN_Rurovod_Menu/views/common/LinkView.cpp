/*
 * Turns a TextView into a clickable link. A left-button release still inside its rect emits
 * activated and then opens the address, so dragging off before release cancels.
 */
#include "views/common/LinkView.h"

#include <QMouseEvent>

#include "core/DeepLink.h"

LinkView::LinkView(const QString& text, const QUrl& url, const QFont& font, const QColor& color, QWidget* parent)
    : TextView(text, font, color, parent), url_(url) {
    // A link takes the clicks that a plain text lets through.
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    setUnderline(true);
    setCursor(Qt::PointingHandCursor);
}

// Accepting the press keeps it from reaching the parent.
void LinkView::mousePressEvent(QMouseEvent* event) { event->accept(); }

void LinkView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
    emit activated(url_);
    DeepLink::open(url_);
}
