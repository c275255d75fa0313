#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QVariantAnimation>
#include <QWidget>

// One line of text in a face and a colour, used by every view of the popover. With a
// change animation, a new text cross-fades over the old one (linear, 0.1 s); without,
// it replaces it at once. Clicks go through it to the view it sits in.
class TextView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFadeMilliseconds = 100;

    TextView(const QString& text, const QFont& font, const QColor& color, QWidget* parent = nullptr);

    void setText(const QString& text);
    const QString& text() const { return text_; }
    void setAnimatesChanges(bool animates) { animatesChanges_ = animates; }
    // Where the text sits when the view is wider than the text; leading and trailing
    // follow the layout direction.
    void setAlignment(Qt::Alignment alignment);
    void setUnderline(bool underline);
    // Extra space between letters, in pixels.
    void setLetterSpacing(double pixels);
    // Opacity of the whole text, without animation.
    void setOpacity(double opacity);
    double opacity() const { return opacity_; }
    bool isFading() const { return fade_.state() == QAbstractAnimation::Running; }
    // 0 when a change starts fading in, 1 when it is settled.
    double progress() const { return progress_; }

    QSize sizeHint() const override;
    // A row short of room clips the text rather than pushing its neighbours out.
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    QString previous_;
    QFont font_;
    QColor color_;
    Qt::Alignment alignment_ = Qt::AlignLeading | Qt::AlignVCenter;
    bool animatesChanges_ = false;
    double opacity_ = 1;
    double progress_ = 1;
    QVariantAnimation fade_;
};
