#include "views/cards/MonitoringCardFrame.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

#include "views/Color.h"
#include "views/ContinuousRoundedRect.h"
#include "views/DetailsPopover.h"

namespace {

// A critically damped spring with a response of 0.5 s (no overshoot), played over a
// duration in which it settles fully.
constexpr int kSpringMilliseconds = 1200;
constexpr double kSpringOmega = 2 * M_PI / 0.5;
qreal criticallyDampedSpring(qreal progress) {
    if (progress >= 1.0) return 1.0;
    double t = kSpringOmega * progress * kSpringMilliseconds / 1000.0;
    return 1.0 - (1.0 + t) * std::exp(-t);
}

constexpr int kOutlineMilliseconds = 100;

}  // namespace

MonitoringCardFrame::MonitoringCardFrame(std::shared_ptr<VMFactory> vmFactory, QWidget* parent)
    : QWidget(parent), vmFactory_(std::move(vmFactory)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    contentLayout_ = new QVBoxLayout(this);
    contentLayout_->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    contentLayout_->setSpacing(8);

    QEasingCurve spring;
    spring.setCustomType(criticallyDampedSpring);
    fillAnimation_.setEasingCurve(spring);
    fillAnimation_.setDuration(kSpringMilliseconds);
    connect(&fillAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        fillOpacity_ = value.toDouble();
        update();
    });
    outlineAnimation_.setEasingCurve(QEasingCurve::Linear);
    outlineAnimation_.setDuration(kOutlineMilliseconds);
    connect(&outlineAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        outlineOpacity_ = value.toDouble();
        update();
    });
}

MonitoringCardFrame::~MonitoringCardFrame() {
    changes_.cancel();
    closeDetails();
}

void MonitoringCardFrame::viewModelDidChange(bool animated) {
    bool hover = isHover();
    bool showDetails = isShowDetails();

    double fillTarget = hover || showDetails ? kLitFill : kRestFill;
    if (animated && hover != lastHover_) {
        // Entering and leaving glide along the spring.
        fillAnimation_.stop();
        fillAnimation_.setStartValue(fillOpacity_);
        fillAnimation_.setEndValue(fillTarget);
        fillAnimation_.start();
    } else if (fillAnimation_.state() != QAbstractAnimation::Running || fillAnimation_.endValue().toDouble() != fillTarget) {
        // The details flag changes the fill without an animation of its own.
        fillAnimation_.stop();
        fillOpacity_ = fillTarget;
    }

    double outlineTarget = showDetails ? kOutlineShown : 0.0;
    if (animated && showDetails != lastShowDetails_) {
        outlineAnimation_.stop();
        outlineAnimation_.setStartValue(outlineOpacity_);
        outlineAnimation_.setEndValue(outlineTarget);
        outlineAnimation_.start();
    } else if (outlineAnimation_.state() != QAbstractAnimation::Running) {
        outlineOpacity_ = outlineTarget;
    }

    lastHover_ = hover;
    lastShowDetails_ = showDetails;

    if (showDetails && !detailsPopover_) presentDetails();
    else if (!showDetails && detailsPopover_) closeDetails();

    updateContent();
    update();
}

void MonitoringCardFrame::presentDetails() {
    if (!window()->isVisible()) return;  // nothing to anchor to yet
    detailsPopover_ = new DetailsPopover(this, makeDetailsContent());
    connect(detailsPopover_, &DetailsPopover::dismissed, this, &MonitoringCardFrame::detailsDismissed);
    connect(detailsPopover_, &DetailsPopover::pointerMoved, this,
            [this](QPoint at) { cardsFollowPointer(window(), at); });
    detailsPopover_->present();
}

void MonitoringCardFrame::closeDetails() {
    if (!detailsPopover_) return;
    DetailsPopover* popover = detailsPopover_;
    detailsPopover_ = nullptr;
    popover->closeQuietly();
    // Releases the details content and its view models.
    popover->deleteLater();
}

void MonitoringCardFrame::detailsDismissed() {
    std::optional<QPoint> press;
    Qt::MouseButton button = Qt::NoButton;
    if (detailsPopover_) {
        DetailsPopover* popover = detailsPopover_;
        press = popover->dismissingPress();
        button = popover->dismissingButton();
        detailsPopover_ = nullptr;
        popover->deleteLater();
    }
    setIsShowDetails(false);
    // A click outside the card's own popover too closes that one as well, as a click
    // elsewhere closes every transient popover.
    QWidget* host = window();
    if (press && host != this && (host->windowFlags() & Qt::Popup) == Qt::Popup &&
        !host->frameGeometry().contains(*press)) {
        host->close();
        return;
    }
    // While the details were open the popup held the pointer, so the cards saw no
    // motion of their own: take the pointer's place now.
    cardsFollowPointer(host, QCursor::pos());
    // The press that closed the details goes on to another card it landed on, so that
    // one click opens that card's details; on this card it only closed them.
    if (!press || button != Qt::LeftButton) return;
    for (auto* card : host->findChildren<MonitoringCardFrame*>()) {
        if (card == this || !card->isUnderPointer(*press)) continue;
        QMouseEvent replay(QEvent::MouseButtonPress, QPointF(card->mapFromGlobal(*press)), QPointF(*press), Qt::LeftButton,
                           Qt::LeftButton, QGuiApplication::keyboardModifiers());
        QCoreApplication::sendEvent(card, &replay);
        break;
    }
}

bool MonitoringCardFrame::isUnderPointer(const QPoint& globalPosition) const {
    if (!isVisible() || !rect().contains(mapFromGlobal(globalPosition))) return false;
    // The list shows part of a card scrolled towards its edges; the rest is not there.
    for (const QWidget* w = parentWidget(); w && !w->isWindow(); w = w->parentWidget())
        if (!w->rect().contains(w->mapFromGlobal(globalPosition))) return false;
    return true;
}

void MonitoringCardFrame::followPointer(const QPoint& globalPosition) {
    bool inside = isUnderPointer(globalPosition);
    if (inside != isHover()) setIsHover(inside);
}

void MonitoringCardFrame::cardsFollowPointer(QWidget* root, const QPoint& globalPosition) {
    if (!root) return;
    for (auto* card : root->findChildren<MonitoringCardFrame*>()) card->followPointer(globalPosition);
}

void MonitoringCardFrame::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(continuousRoundedRect(QRectF(rect()), kCornerRadius), QColor::fromRgbF(1, 1, 1, float(fillOpacity_)));
    if (outlineOpacity_ > 0) {
        // Inset by half the line's width: the card clips what lies outside it, so the
        // whole stroke is drawn inside, its outer edge on the fill's edge.
        QPainterPath shape = continuousRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), kCornerRadius - 1);
        QPen pen(Palette::qcolor(Palette::accent, outlineOpacity_), 2, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        pen.setMiterLimit(10);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(shape);
    }
}

void MonitoringCardFrame::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    setIsHover(true);
}

void MonitoringCardFrame::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    setIsHover(false);
}

void MonitoringCardFrame::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        pressed_ = true;
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void MonitoringCardFrame::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && pressed_) {
        pressed_ = false;
        if (rect().contains(event->position().toPoint())) toggleShowDetails();
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}
