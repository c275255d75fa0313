#include "views/Symbols.h"

#include <QPainter>
#include <QSvgRenderer>

#include "core/Resources.h"

namespace {

QPixmap render(const std::optional<std::string>& path, QSize box, qreal ratio, const QColor* tint) {
    QPixmap pixmap(box * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    if (!path) return pixmap;
    QSvgRenderer renderer(QString::fromStdString(*path));
    if (!renderer.isValid()) return pixmap;
    QSizeF fitted = QSizeF(renderer.defaultSize()).scaled(QSizeF(box), Qt::KeepAspectRatio);
    QRectF target(QPointF((box.width() - fitted.width()) / 2, (box.height() - fitted.height()) / 2), fitted);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, target);
    if (tint) {
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(QRectF(QPointF(0, 0), QSizeF(box)), *tint);
    }
    return pixmap;
}

}  // namespace

namespace Symbols {

QPixmap symbol(const QString& name, QSize box, const QColor& color, qreal devicePixelRatio) {
    return render(Resources::path("symbols/" + name.toStdString(), "svg"), box, devicePixelRatio, &color);
}

QPixmap image(const QString& name, QSize box, qreal devicePixelRatio) {
    return render(Resources::path(name.toStdString(), "svg"), box, devicePixelRatio, nullptr);
}

}  // namespace Symbols
