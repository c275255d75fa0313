#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

class DetailsPopoverEdge;
class QScrollArea;

// The second popover a card opens beside itself: a transient popup holding the card's
// details content, with an arrow on the edge that faces the card. It opens on the card's
// leading side and moves to the trailing side only when the screen has no room there.
// The toolkit closes it when the user clicks outside it or presses Escape; that close is
// reported by dismissed(). It never becomes a window of its own. A content taller than
// the screen's work area is shown in a body as tall as that area, and scrolls. Its outline, arrow
// included, is edged by a faint line of the interface colour, so that it stands apart
// from the popover it lies over even where no compositor draws a shadow.
class DetailsPopover : public QWidget {
    Q_OBJECT
public:
    static constexpr int kArrowLength = 10;     // how far the arrow reaches out of the body
    static constexpr int kArrowHalfWidth = 10;  // half its base along the edge
    static constexpr int kCornerRadius = 10;
    static constexpr double kEdgeOpacity = 0.35;

    // Takes ownership of the content; anchor is the card it belongs to.
    DetailsPopover(QWidget* anchor, std::unique_ptr<QWidget> content);
    ~DetailsPopover() override;

    // Places the popover beside the anchor and shows it.
    void present();
    // Closes it without reporting a dismissal.
    void closeQuietly();

    QWidget* content() const { return content_; }
    // The popover's edge that carries the arrow (Qt::RightEdge when it sits left of the
    // card), and the arrow's position along that edge, from the popover's top.
    Qt::Edge arrowEdge() const { return arrowEdge_; }
    int arrowOffset() const { return arrowOffset_; }
    // The rectangle of the body (the content), without the arrow, in popover coordinates.
    QRect bodyRect() const;

    // Where the press that closed the popover was, in screen coordinates, and its
    // button; none when it was closed otherwise (Escape).
    std::optional<QPoint> dismissingPress() const { return dismissingPress_; }
    Qt::MouseButton dismissingButton() const { return dismissingButton_; }

signals:
    // The user closed the popover (outside click, Escape).
    void dismissed();
    // The pointer moved while the popover was shown, wherever it was: the popover holds
    // the pointer, so the windows below it see no motion of their own.
    void pointerMoved(QPoint globalPosition);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layoutForEdge(Qt::Edge edge);
    // The outline, arrow included, moved inwards by inset pixels.
    QPainterPath outline(double inset = 0) const;

    QPointer<QWidget> anchor_;
    QWidget* content_ = nullptr;
    DetailsPopoverEdge* edge_ = nullptr;
    QScrollArea* scroll_ = nullptr;  // made when the content is taller than the work area
    int maxBodyHeight_ = QWIDGETSIZE_MAX;
    Qt::Edge arrowEdge_ = Qt::RightEdge;
    int arrowOffset_ = 0;
    bool quiet_ = false;
    std::optional<QPoint> dismissingPress_;
    Qt::MouseButton dismissingButton_ = Qt::NoButton;
};
