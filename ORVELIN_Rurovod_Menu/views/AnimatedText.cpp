/*
 * Cross-fades one line of text: setText keeps the old text and animates progress_ linearly from 0
 * to 1, and paintEvent draws the old text at 1 - progress and the new one at progress.
 */
#include "views/AnimatedText.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyle>

AnimatedText::AnimatedText(const QFont& font, const QColor& color, int fadeMilliseconds, QWidget* parent)
    : QWidget(parent), color_(color), fadeMilliseconds_(fadeMilliseconds) {
    setFont(font);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    fade_.setStartValue(0.0);
    fade_.setEndValue(1.0);
    fade_.setEasingCurve(QEasingCurve::Linear);
    connect(&fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        progress_ = value.toDouble();
        update();
    });
}

void AnimatedText::setText(const QString& text) {
    // An unchanged text neither restarts the fade nor repaints.
    if (text == text_) return;
    previousText_ = text_;
    text_ = text;
    updateGeometry();
    // A hidden widget or a zero duration jumps straight to 1, so paint draws only the new text.
    if (fadeMilliseconds_ > 0 && isVisible()) {
        // Stopping first lets a change made mid-fade restart from 0, with the half-faded text
        // becoming the old one.
        fade_.stop();
        fade_.setDuration(fadeMilliseconds_);
        progress_ = 0.0;
        fade_.start();
    } else {
        progress_ = 1.0;
    }
    update();
}

void AnimatedText::setLetterSpacing(double pixels) {
    QFont f = font();
    f.setLetterSpacing(QFont::AbsoluteSpacing, pixels);
    setFont(f);
    updateGeometry();
}

void AnimatedText::setAlignment(Qt::Alignment alignment) {
    alignment_ = alignment;
    update();
}

QSize AnimatedText::sizeHint() const {
    QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(text_), metrics.height()};
}

QSize AnimatedText::minimumSizeHint() const { return {0, QFontMetrics(font()).height()}; }

void AnimatedText::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(font());
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Leading becomes left or right by layout direction; only the horizontal bits stay, as the
    // text is always centred vertically.
    Qt::Alignment horizontal = QStyle::visualAlignment(layoutDirection(), alignment_) & Qt::AlignHorizontal_Mask;
    auto draw = [&](const QString& text, double opacity) {
        if (opacity <= 0.0 || text.isEmpty()) return;
        QColor c = color_;
        c.setAlphaF(float(c.alphaF() * opacity));
        painter.setPen(c);
        painter.drawText(rect(), int(horizontal | Qt::AlignVCenter), text);
    };
    // At progress 0.25 the old text draws at 75 % of the colour's alpha and the new one at 25 %.
    draw(previousText_, 1.0 - progress_);
    draw(text_, progress_);
}
