#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>

class QScrollArea;

// One fading end of the card list: a band over the list's top or bottom edge, painted in
// the colours of the background beneath it, opaque at the outer edge and transparent at
// the inner one. Over the cards it gives exactly what erasing them with a black-to-clear
// gradient would (content x (1 - a) + background x a), without rendering the list
// offscreen at every repaint of a card. It shows only while the list is scrolled away
// from its edge: otherwise the band lies over the list's empty padding. The pointer and
// clicks go through it.
class ScrollMaskView : public QWidget {
    Q_OBJECT
public:
    // background: the ancestor whose rectangle the popover's gradient is drawn over
    // (the band is its child); list: the scroll area whose edge the band covers.
    ScrollMaskView(bool isTop, double height, QScrollArea* list, QWidget* background);

    bool isTop() const { return isTop_; }
    double bandHeight() const { return height_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void follow();
    const QImage& layer();

    bool isTop_;
    double height_;
    QPointer<QScrollArea> list_;
    QWidget* background_;
    QImage layer_;
    QPoint layerOffset_;
};
