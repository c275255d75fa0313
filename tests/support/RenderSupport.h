#pragma once

#include <QApplication>
#include <QImage>
#include <QPaintEvent>
#include <QRegion>
#include <QWidget>
#include <cmath>

namespace rendersupport {

// The widget's own drawing (children included, no window background) on transparency.
inline QImage render(QWidget& widget) {
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

inline bool near(QColor a, QColor b, int tolerance = 12) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

// How many pixels of the rectangle are close to the colour (opaque comparison).
inline int countNear(const QImage& image, QRect area, QColor color, int tolerance = 12) {
    int count = 0;
    area = area.intersected(image.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (near(image.pixelColor(x, y), color, tolerance)) ++count;
    return count;
}

inline int countOpaque(const QImage& image, QRect area, int minimumAlpha = 1) {
    int count = 0;
    area = area.intersected(image.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixelColor(x, y).alpha() >= minimumAlpha) ++count;
    return count;
}

// What `within` and the widgets inside it repaint while the log lives, in the coordinates of `within`.
class PaintLog : public QObject {
public:
    explicit PaintLog(QWidget* within) : within_(within) { qApp->installEventFilter(this); }
    ~PaintLog() override { qApp->removeEventFilter(this); }
    QRegion painted;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (event->type() == QEvent::Paint && widget && (widget == within_ || within_->isAncestorOf(widget)))
            painted += static_cast<QPaintEvent*>(event)->region().translated(widget->mapTo(within_, QPoint(0, 0)));
        return false;
    }

private:
    QWidget* within_;
};

}  // namespace rendersupport
