#pragma once

#include <QColor>
#include <QFont>
#include <QVariantAnimation>
#include <QWidget>

// One line of text in a face and a colour. With a change animation, a new text fades in
// over the old one (linear, 0.1 s); without, it replaces it at once.
class TextView : public QWidget {
    Q_OBJECT
public:
    TextView(const QString& text, const QFont& font, const QColor& color, QWidget* parent = nullptr);

    void setText(const QString& text);
    const QString& text() const { return text_; }
    void setAnimatesChanges(bool animates) { animatesChanges_ = animates; }
    void setAlignment(Qt::Alignment alignment);
    void setUnderline(bool underline);
    // Opacity of the whole text, without animation.
    void setOpacity(double opacity);
    double opacity() const { return opacity_; }
    bool isFading() const { return fade_.state() == QAbstractAnimation::Running; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    QString previous_;
    QFont font_;
    QColor color_;
    Qt::Alignment alignment_ = Qt::AlignLeft | Qt::AlignVCenter;
    bool animatesChanges_ = false;
    double opacity_ = 1;
    double progress_ = 1;
    QVariantAnimation fade_;
};
