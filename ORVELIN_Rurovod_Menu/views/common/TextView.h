#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QVariantAnimation>
#include <QWidget>

// One line of text in a face and a colour, used by every view of the popover. With a
// change animation, a new text cross-fades over the old one (linear, 0.1 s); without,
// it replaces it at once. Clicks go through it to the view it sits in.
// A text is never cut: by default it keeps its full width in any row; a text given an
// elide mode (a name beside a value) gives way instead and ends in "…".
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
    // Qt::ElideNone (the default): the text's full width is its minimum width. Otherwise
    // the view may be narrower than its text, which it then elides on that side.
    void setElideMode(Qt::TextElideMode mode);
    Qt::TextElideMode elideMode() const { return elideMode_; }
    // The text as drawn at the present width.
    QString shownText() const { return shown(text_); }
    // Extra space between letters, in pixels.
    void setLetterSpacing(double pixels);
    // Opacity of the whole text, without animation.
    void setOpacity(double opacity);
    double opacity() const { return opacity_; }
    bool isFading() const { return fade_.state() == QAbstractAnimation::Running; }
    // 0 when a change starts fading in, 1 when it is settled.
    double progress() const { return progress_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString shown(const QString& text) const;
    // Measures both texts again in a new face.
    void measure();

    QString text_;
    QString previous_;
    // The two texts' advances, measured once per text: each measure lays the text out,
    // and the layouts ask for the size at every change and fade.
    int textAdvance_ = 0;
    int previousAdvance_ = 0;
    QFont font_;
    QColor color_;
    Qt::Alignment alignment_ = Qt::AlignLeading | Qt::AlignVCenter;
    Qt::TextElideMode elideMode_ = Qt::ElideNone;
    bool animatesChanges_ = false;
    double opacity_ = 1;
    double progress_ = 1;
    // A new size to tell the layout at the fade's first step.
    bool geometryDue_ = false;
    QVariantAnimation fade_;
};
