/*
 * Draws a thin rounded handle over a scroll area's edge in place of its vertical scroll bar. That
 * bar is switched off on screen but still holds the value, range and page step. The widget is a
 * child of the area: an event filter moves it on resizes and direction changes, and the bar's
 * signals drive showing and repainting. updateShowing hides it when nothing scrolls, and otherwise
 * fades it in while it is hovered, dragged or within the linger time after a scroll.
 */
#include "views/common/OverlayScrollBar.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

#include "views/Color.h"

namespace {
constexpr int kEdgeInset = 2;  // between the handle and the area's edges
}

OverlayScrollBar::OverlayScrollBar(QAbstractScrollArea* area) : QWidget(area), area_(area) {
    setObjectName(QStringLiteral("OverlayScrollBar"));
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(bar(), &QScrollBar::valueChanged, this, &OverlayScrollBar::scrolled);
    connect(bar(), &QScrollBar::rangeChanged, this, [this] {
        updateShowing();
        update();
    });
    area->installEventFilter(this);

    linger_.setSingleShot(true);
    linger_.setInterval(kLingerMilliseconds);
    connect(&linger_, &QTimer::timeout, this, &OverlayScrollBar::updateShowing);
    fade_.setDuration(kFadeMilliseconds);
    fade_.setEasingCurve(QEasingCurve::Linear);
    connect(&fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        opacity_ = v.toDouble();
        update();
    });
    place();
    raise();
    updateShowing();
}

QScrollBar* OverlayScrollBar::bar() const { return area_->verticalScrollBar(); }

bool OverlayScrollBar::isScrollable() const { return area_ && bar()->maximum() > bar()->minimum(); }

void OverlayScrollBar::place() {
    // The area's size is already the new one when its resize reaches this filter; its
    // viewport is laid out only afterwards, so the bar goes by the area's contents.
    const QRect inside = area_->contentsRect();
    const bool rtl = area_->layoutDirection() == Qt::RightToLeft;
    // Hugs the right edge, or the left one right to left; inside.right() + 1 is the first column
    // past the contents.
    setGeometry(rtl ? inside.left() : inside.right() + 1 - kStripWidth, inside.top(), kStripWidth, inside.height());
}

bool OverlayScrollBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == area_ && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutDirectionChange)) place();
    return QWidget::eventFilter(watched, event);
}

void OverlayScrollBar::scrolled() {
    // Restarting the single-shot timer keeps the bar shown until the linger time after the last
    // scroll; its timeout calls updateShowing to fade out.
    linger_.start();
    updateShowing();
    update();
}

void OverlayScrollBar::updateShowing() {
    const bool scrollable = isScrollable();
    // Clearing hover and drag means the bar starts hidden when the area becomes scrollable again.
    if (!scrollable) hovered_ = dragging_ = false;
    // Nothing to scroll: the edge of the rows belongs to the rows.
    setVisible(scrollable);
    const bool show = scrollable && (hovered_ || dragging_ || linger_.isActive());
    // Fades only when the state flips, and from the present opacity, so a reversal mid-fade
    // carries on from where it stands.
    if (show == showing_) return;
    showing_ = show;
    fade_.stop();
    fade_.setStartValue(opacity_);
    fade_.setEndValue(show ? 1.0 : 0.0);
    fade_.start();
}

QRect OverlayScrollBar::handleRect() const {
    if (!isScrollable()) return {};
    const QScrollBar* b = bar();
    const int range = b->maximum() - b->minimum();
    const int track = height() - 2 * kEdgeInset;
    if (track <= 0) return {};
    const double page = std::max(1, b->pageStep());
    // Track 100, range 300 and page 100 give round(100 * 100 / 400) = 25, never under
    // kMinimumHandle unless the track itself is shorter.
    const int length = std::clamp(int(std::lround(track * page / (range + page))), std::min(kMinimumHandle, track), track);
    // isScrollable makes range at least 1. At value 150 of 0 to 300 the top is 2 + round(75 * 0.5)
    // = 40.
    const int top = kEdgeInset + int(std::lround(double(track - length) * (b->value() - b->minimum()) / range));
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int x = rtl ? kEdgeInset : width() - kEdgeInset - kHandleWidth;
    return {x, top, kHandleWidth, length};
}

int OverlayScrollBar::valueAt(int handleTop) const {
    const QScrollBar* b = bar();
    const int travel = height() - 2 * kEdgeInset - handleRect().height();
    if (travel <= 0) return b->minimum();
    // This undoes handleRect: with travel 75 and range 300, a top of 32 gives 30 / 75 = 0.4, so
    // the value is 120. Tops past either end clamp to it.
    const double fraction = std::clamp(double(handleTop - kEdgeInset) / travel, 0.0, 1.0);
    return b->minimum() + int(std::lround(fraction * (b->maximum() - b->minimum())));
}

void OverlayScrollBar::paintEvent(QPaintEvent*) {
    if (opacity_ <= 0) return;
    const QRect handle = handleRect();
    if (handle.isEmpty()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(opacity_);
    painter.setPen(Qt::NoPen);
    const double radius = kHandleWidth / 2.0;
    const bool active = hovered_ || dragging_;
    if (active) {
        // Under the pointer the track shows where the handle can go.
        QRectF track(handle.left(), kEdgeInset, kHandleWidth, height() - 2 * kEdgeInset);
        painter.setBrush(Palette::qcolor(Palette::track, 0.6));
        painter.drawRoundedRect(track, radius, radius);
    }
    painter.setBrush(Palette::qcolor(Palette::accent, active ? 0.85 : 0.55));
    painter.drawRoundedRect(QRectF(handle), radius, radius);
}

void OverlayScrollBar::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    hovered_ = true;
    updateShowing();
    update();
}

void OverlayScrollBar::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    hovered_ = false;
    updateShowing();
    update();
}

void OverlayScrollBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    const QRect handle = handleRect();
    const int y = event->position().toPoint().y();
    // Only the pointer's height is tested, so a press anywhere across the strip beside the handle
    // grabs it.
    if (handle.contains(handle.center().x(), y)) {
        dragging_ = true;
        // The offset keeps the grabbed point of the handle under the pointer while dragging.
        dragOffset_ = y - handle.top();
    } else {
        bar()->triggerAction(y < handle.top() ? QAbstractSlider::SliderPageStepSub : QAbstractSlider::SliderPageStepAdd);
    }
    event->accept();
    updateShowing();
    update();
}

void OverlayScrollBar::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_) return QWidget::mouseMoveEvent(event);
    // Setting the value emits valueChanged, which restarts the linger timer through scrolled.
    bar()->setValue(valueAt(event->position().toPoint().y() - dragOffset_));
    event->accept();
}

void OverlayScrollBar::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !dragging_) return QWidget::mouseReleaseEvent(event);
    // Ending the drag may start the fade out, once the pointer is gone and the linger time has
    // passed.
    dragging_ = false;
    event->accept();
    updateShowing();
    update();
}
