#pragma once

#include <QPointer>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

class QAbstractScrollArea;
class QScrollBar;

// A slim vertical scroll bar laid over the trailing edge of a scroll area, in the
// popover's colours: the rows keep the area's full width, and the bar is seen only
// while the list scrolls (and a moment after) or while the pointer is over it or drags
// it. It drives the area's own vertical scroll bar, which the area never shows; there is
// nothing to show when everything fits.
class OverlayScrollBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kStripWidth = 10;   // the part of the edge that answers the pointer
    static constexpr int kHandleWidth = 5;
    static constexpr int kMinimumHandle = 20;
    static constexpr int kLingerMilliseconds = 1000;  // shown after the last scroll
    static constexpr int kFadeMilliseconds = 150;

    explicit OverlayScrollBar(QAbstractScrollArea* area);

    // 0 hidden, 1 shown; in between while fading.
    double opacity() const { return opacity_; }
    // Whether the bar is on its way to being (or is) shown.
    bool isShowing() const { return showing_; }
    // The handle in the bar's coordinates.
    QRect handleRect() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QScrollBar* bar() const;
    bool isScrollable() const;
    void place();
    void scrolled();
    void updateShowing();
    // The scroll value for the handle's top at y.
    int valueAt(int handleTop) const;

    QPointer<QAbstractScrollArea> area_;
    double opacity_ = 0;
    bool showing_ = false;
    bool hovered_ = false;
    bool dragging_ = false;
    int dragOffset_ = 0;
    QTimer linger_;
    QVariantAnimation fade_;
};
