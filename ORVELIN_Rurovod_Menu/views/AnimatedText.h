#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QVariantAnimation>
#include <QWidget>

// A one-line text. With a fade duration, every change of the text cross-fades from the
// old text to the new one, linearly, as the cards' values do; with none it is replaced
// at once.
class AnimatedText : public QWidget {
    Q_OBJECT
public:
    AnimatedText(const QFont& font, const QColor& color, int fadeMilliseconds = 0, QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return text_; }
    // Extra space between letters, in pixels.
    void setLetterSpacing(double pixels);
    // Where the text sits when the widget is wider than the text (leading by default).
    void setAlignment(Qt::Alignment alignment);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // 0 while a change is fading in, 1 when it is settled (read by tests).
    double progress() const { return progress_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    QString previousText_;
    QColor color_;
    Qt::Alignment alignment_ = Qt::AlignLeading;
    int fadeMilliseconds_;
    double progress_ = 1.0;
    QVariantAnimation fade_;
};
