#include "views/DetailsPopover.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHideEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QScrollArea>
#include <algorithm>
#include <cmath>

#include "core/WorkArea.h"
#include "views/Color.h"
#include "views/ContinuousRoundedRect.h"
#include "views/PopoverBackground.h"

// The popover's edge, drawn over the content (which paints the body to its borders):
// the 1-px band between the outline and the outline one pixel further in.
// The band is kept: the content below repaints at every frame of a chart's glide.
class DetailsPopoverEdge : public QWidget {
public:
    explicit DetailsPopoverEdge(QWidget* popover) : QWidget(popover) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setBand(QPainterPath band) {
        band_ = std::move(band);
        untouched_ = {};
        update();
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        // A glide's frame repaints inside the body, which the band does not touch: Qt
        // would rasterise all of the outline to find that out.
        if (untouched().contains(event->region().boundingRect())) return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(band_, Palette::qcolor(Palette::text, DetailsPopover::kEdgeOpacity));
    }

private:
    // The largest rectangle inside the band, a pixel off it (at any pixel ratio the band
    // stays off it), found once per band and size.
    const QRect& untouched() {
        if (untouched_.first == size()) return untouched_.second;
        QImage mask(size(), QImage::Format_ARGB32_Premultiplied);
        mask.fill(Qt::transparent);
        {
            QPainter painter(&mask);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.fillPath(band_, Qt::black);
        }
        auto clear = [&](const QRect& area) {
            for (int y = area.top(); y <= area.bottom(); ++y) {
                const auto* line = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
                for (int x = area.left(); x <= area.right(); ++x)
                    if (qAlpha(line[x]) > 0) return false;
            }
            return true;
        };
        // From the middle of the band's bounds outwards, a side at a time while the
        // rectangle and a pixel around it stay clear: each step adds one row or column.
        const QRect bounds = band_.boundingRect().toAlignedRect() & mask.rect();
        QRect inner(bounds.center(), QSize(1, 1));
        if (!mask.rect().contains(inner + QMargins(1, 1, 1, 1)) || !clear(inner + QMargins(1, 1, 1, 1))) inner = QRect();
        for (bool grew = inner.isValid(); grew;) {
            grew = false;
            for (int side = 0; side < 4; ++side) {
                const QRect wider = inner + QMargins(side == 0, side == 1, side == 2, side == 3);
                const QRect around = wider + QMargins(1, 1, 1, 1);
                if (!mask.rect().contains(around)) continue;
                const QRect added = side == 0   ? QRect(around.left(), around.top(), 1, around.height())
                                    : side == 1 ? QRect(around.left(), around.top(), around.width(), 1)
                                    : side == 2 ? QRect(around.right(), around.top(), 1, around.height())
                                                : QRect(around.left(), around.bottom(), around.width(), 1);
                if (!clear(added)) continue;
                inner = wider;
                grew = true;
            }
        }
        untouched_ = {size(), inner};
        return untouched_.second;
    }

    QPainterPath band_;
    std::pair<QSize, QRect> untouched_;
};

DetailsPopover::DetailsPopover(QWidget* anchor, std::unique_ptr<QWidget> content)
    : QWidget(anchor ? anchor->window() : nullptr, Qt::Popup | Qt::FramelessWindowHint), anchor_(anchor) {
    setObjectName(QStringLiteral("DetailsPopover"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    content_ = content.release();
    content_->setParent(this);
    edge_ = new DetailsPopoverEdge(this);
    if (anchor) setLayoutDirection(anchor->layoutDirection());
}

DetailsPopover::~DetailsPopover() { quiet_ = true; }

QRect DetailsPopover::bodyRect() const {
    QSize body = content_->sizeHint().expandedTo(content_->minimumSize());
    if (content_->minimumSize() == content_->maximumSize()) body = content_->minimumSize();
    body.setHeight(std::min(body.height(), maxBodyHeight_));
    int x = arrowEdge_ == Qt::LeftEdge ? kArrowLength : 0;
    return QRect(QPoint(x, 0), body);
}

void DetailsPopover::layoutForEdge(Qt::Edge edge) {
    arrowEdge_ = edge;
    QRect body = bodyRect();
    (scroll_ ? static_cast<QWidget*>(scroll_) : content_)->setGeometry(body);
    setFixedSize(body.width() + kArrowLength, body.height());
    edge_->setGeometry(rect());
    edge_->raise();
}

void DetailsPopover::present() {
    if (!anchor_) return;
    QRect card(anchor_->mapToGlobal(QPoint(0, 0)), anchor_->size());
    const QRect area = WorkArea::at(card.center());
    maxBodyHeight_ = QWIDGETSIZE_MAX;
    if (bodyRect().height() > area.height() && !scroll_) {
        // The wheel scrolls it; a scroll bar would take the width the content is laid out for.
        scroll_ = new QScrollArea(this);
        scroll_->setFrameShape(QFrame::NoFrame);
        scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll_->setWidget(content_);
        scroll_->show();
    }
    maxBodyHeight_ = area.height();

    bool rtl = anchor_->layoutDirection() == Qt::RightToLeft;
    layoutForEdge(rtl ? Qt::LeftEdge : Qt::RightEdge);
    int width = this->width();
    int leadingX = rtl ? card.right() + 1 : card.left() - width;
    int trailingX = rtl ? card.left() - width : card.right() + 1;
    bool leadingFits = leadingX >= area.left() && leadingX + width <= area.right() + 1;
    bool trailingFits = trailingX >= area.left() && trailingX + width <= area.right() + 1;
    int x = leadingX;
    if (!leadingFits && trailingFits) {
        // No room on the leading side: open on the other side, arrow still at the card.
        layoutForEdge(rtl ? Qt::RightEdge : Qt::LeftEdge);
        x = trailingX;
    }
    int height = this->height();
    int y = card.center().y() - height / 2;
    y = std::clamp(y, area.top(), std::max(area.top(), area.bottom() + 1 - height));
    int minArrow = kCornerRadius + kArrowHalfWidth;
    arrowOffset_ = std::clamp(card.center().y() - y, minArrow, std::max(minArrow, height - minArrow));

    move(x, y);
    setMask(QRegion(outline().toFillPolygon().toPolygon()));
    edge_->setBand(outline().subtracted(outline(1)));
    show();
    content_->show();
}

QPainterPath DetailsPopover::outline(double inset) const {
    QRectF body = QRectF(bodyRect()).adjusted(inset, inset, -inset, -inset);
    QPainterPath path = continuousRoundedRect(body, kCornerRadius - inset);
    QPainterPath arrow;
    double y = arrowOffset_;
    // The arrow's sides run at 45 degrees to the edge, from a pixel inside the body to
    // the tip: moving them in by inset moves the tip by inset times the root of two.
    const double reach = kArrowLength - inset * (M_SQRT2 - 1);
    const double side = reach + 1;
    if (arrowEdge_ == Qt::RightEdge) {
        double base = body.right();
        arrow.moveTo(base - 1, y - side);
        arrow.lineTo(base + reach, y);
        arrow.lineTo(base - 1, y + side);
    } else {
        double base = body.left();
        arrow.moveTo(base + 1, y - side);
        arrow.lineTo(base - reach, y);
        arrow.lineTo(base + 1, y + side);
    }
    arrow.closeSubpath();
    return path.united(arrow);
}

void DetailsPopover::closeQuietly() {
    quiet_ = true;
    close();
}

void DetailsPopover::paintEvent(QPaintEvent*) {
    // The content paints the body; this paints the arrow (and any gap) in the same
    // gradient, laid out over the body so both meet without a seam.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(outline(), popoverBackground(QRectF(bodyRect()), layoutDirection()));
}

void DetailsPopover::mousePressEvent(QMouseEvent* event) {
    if (!rect().contains(event->position().toPoint())) {
        dismissingPress_ = event->globalPosition().toPoint();
        dismissingButton_ = event->button();
        // The toolkit hands the press on to nothing: the card decides where it goes (a
        // second tap on the card only closes the details). Qt clears this attribute with
        // every mouse event it delivers, so it is set here, just before the close.
        setAttribute(Qt::WA_NoMouseReplay);
    }
    QWidget::mousePressEvent(event);  // a popup closes itself on a press outside it
}

void DetailsPopover::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Motion over the popover's content reaches only widgets that track the mouse; the
    // application's filter sees it all.
    qApp->installEventFilter(this);
}

bool DetailsPopover::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseMove && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this)
        emit pointerMoved(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
    return QWidget::eventFilter(watched, event);
}

void DetailsPopover::hideEvent(QHideEvent* event) {
    qApp->removeEventFilter(this);
    QWidget::hideEvent(event);
    if (!quiet_) {
        quiet_ = true;
        emit dismissed();
    }
}
