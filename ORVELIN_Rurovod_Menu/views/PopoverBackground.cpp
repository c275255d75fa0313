/*
 * Builds the shared popover gradient, swapping its corners for right-to-left layouts.
 */
#include "views/PopoverBackground.h"

#include "views/Color.h"

QLinearGradient popoverBackground(const QRectF& area, Qt::LayoutDirection direction) {
    bool rtl = direction == Qt::RightToLeft;
    QPointF bottomLeading = rtl ? area.bottomRight() : area.bottomLeft();
    QPointF topTrailing = rtl ? area.topLeft() : area.topRight();
    QPointF centre = area.center();
    // For an area from (0,0) to 270 by 370, the gradient runs from (-67.5,462.5) to (337.5,-92.5).
    QLinearGradient gradient(centre + (bottomLeading - centre) * 1.5, centre + (topTrailing - centre) * 1.5);
    gradient.setColorAt(0, Palette::qcolor(Palette::gradientBottomLeading));
    gradient.setColorAt(1, Palette::qcolor(Palette::gradientTopTrailing));
    return gradient;
}
