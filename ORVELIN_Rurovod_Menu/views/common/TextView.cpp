#include "views/common/TextView.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <algorithm>

TextView::TextView(const QString& text, const QFont& font, const QColor& color, QWidget* parent)
    : QWidget(parent), text_(text), font_(font), color_(color) {
    textAdvance_ = QFontMetrics(font_).horizontalAdvance(text_);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    fade_.setStartValue(0.0);
    fade_.setEndValue(1.0);
    fade_.setDuration(kFadeMilliseconds);
    fade_.setEasingCurve(QEasingCurve::Linear);
    connect(&fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        const double progress = v.toDouble();
        if (progress == progress_) return;
        progress_ = progress;
        if (geometryDue_) {
            geometryDue_ = false;
            updateGeometry();
        }
        update();
    });
    // While fading the view is as wide as the longer text; afterwards as the new one.
    // Most new values keep the width they had (figures of one width, the longer text
    // while fading): then nothing around the text moves, and the layouts up to the window
    // are not asked again.
    connect(&fade_, &QVariantAnimation::finished, this, [this] {
        if (previousAdvance_ > textAdvance_) updateGeometry();
    });
}

void TextView::setText(const QString& text) {
    if (text == text_) return;
    const QSize before = sizeHint();
    previous_ = text_;
    previousAdvance_ = textAdvance_;
    text_ = text;
    textAdvance_ = QFontMetrics(font_).horizontalAdvance(text_);
    const bool wasFading = isFading();
    fade_.stop();
    const bool fades = animatesChanges_ && isVisible();
    if (fades) {
        progress_ = 0;
        fade_.start();
    } else {
        progress_ = 1;
    }
    // A fade's start shows the old text as it stands, and a new box would repaint it for
    // nothing: the box and the first frame come with the fade's first step.
    const bool sameFrame = !fades || wasFading;
    if (sizeHint() != before) {
        if (sameFrame) updateGeometry();
        else geometryDue_ = true;
    }
    if (sameFrame) update();
}

void TextView::setAlignment(Qt::Alignment alignment) {
    alignment_ = alignment;
    update();
}

void TextView::setElideMode(Qt::TextElideMode mode) {
    elideMode_ = mode;
    updateGeometry();
    update();
}

void TextView::setUnderline(bool underline) {
    font_.setUnderline(underline);
    measure();
    updateGeometry();
    update();
}

void TextView::setLetterSpacing(double pixels) {
    font_.setLetterSpacing(QFont::AbsoluteSpacing, pixels);
    measure();
    updateGeometry();
    update();
}

void TextView::measure() {
    QFontMetrics metrics(font_);
    textAdvance_ = metrics.horizontalAdvance(text_);
    previousAdvance_ = metrics.horizontalAdvance(previous_);
}

void TextView::setOpacity(double opacity) {
    opacity_ = opacity;
    update();
}

QSize TextView::sizeHint() const {
    const int longer = previousAdvance_ > textAdvance_ && isFading() ? previousAdvance_ : textAdvance_;
    const QMargins m = contentsMargins();
    return {longer + 1 + m.left() + m.right(), QFontMetrics(font_).height() + m.top() + m.bottom()};
}

QSize TextView::minimumSizeHint() const {
    QSize full = sizeHint();
    if (elideMode_ == Qt::ElideNone) return full;
    const QMargins m = contentsMargins();
    const int ellipsis = QFontMetrics(font_).horizontalAdvance(QStringLiteral("…")) + 1 + m.left() + m.right();
    return {std::min(full.width(), ellipsis), full.height()};
}

QString TextView::shown(const QString& text) const {
    if (elideMode_ == Qt::ElideNone) return text;
    return QFontMetrics(font_).elidedText(text, elideMode_, contentsRect().width());
}

void TextView::paintEvent(QPaintEvent*) {
    if (opacity_ <= 0) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font_);
    painter.setPen(color_);
    const int flags = int(QStyle::visualAlignment(layoutDirection(), alignment_));
    if (progress_ < 1 && !previous_.isEmpty()) {
        painter.setOpacity(opacity_ * (1 - progress_));
        painter.drawText(contentsRect(), flags, shown(previous_));
    }
    painter.setOpacity(opacity_ * progress_);
    painter.drawText(contentsRect(), flags, shown(text_));
}
