/*
 * Renders SVG artwork into pixmaps and keeps each result in the application's QPixmapCache. The
 * two public functions choose a path and whether to tint. cached builds a key from every input
 * that changes the pixels and calls render only on a miss. render fits the SVG inside the box and
 * recolours it when a tint is given.
 */
#include "views/Symbols.h"

#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>

#include "core/Resources.h"

namespace {

QPixmap render(const std::optional<std::vector<std::uint8_t>>& svg, QSize box, qreal ratio, const QColor* tint) {
    // A 14 × 14 box at ratio 2 gives 28 × 28 pixels, which paint as 14 × 14 logical ones.
    QPixmap pixmap(box * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    if (!svg) return pixmap;
    QSvgRenderer renderer(QByteArray::fromRawData(reinterpret_cast<const char*>(svg->data()), static_cast<qsizetype>(svg->size())));
    if (!renderer.isValid()) return pixmap;
    // A default size of 20 × 10 in a 14 × 14 box becomes 14 × 7 and is placed at (0, 3.5),
    // centred.
    QSizeF fitted = QSizeF(renderer.defaultSize()).scaled(QSizeF(box), Qt::KeepAspectRatio);
    QRectF target(QPointF((box.width() - fitted.width()) / 2, (box.height() - fitted.height()) / 2), fitted);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, target);
    if (tint) {
        // SourceIn keeps each drawn pixel's coverage but gives it the tint's colour, so
        // transparent areas stay transparent.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(QRectF(QPointF(0, 0), QSizeF(box)), *tint);
    }
    return pixmap;
}

// Views ask for their symbols while they paint: each rendering is kept, so a repaint
// neither reads nor parses the file again.
QPixmap cached(const QString& file, QSize box, qreal ratio, const QColor* tint) {
    const QString key = QStringLiteral("symbol:%1:%2x%3@%4:%5")
                            .arg(file)
                            .arg(box.width())
                            .arg(box.height())
                            .arg(ratio)
                            .arg(tint ? QString::number(quint64(tint->rgba64()), 16) : QStringLiteral("own"));
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap)) return pixmap;
    pixmap = render(Resources::contents(file.toStdString(), "svg"), box, ratio, tint);
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

}  // namespace

namespace Symbols {

QPixmap symbol(const QString& name, QSize box, const QColor& color, qreal devicePixelRatio) {
    return cached(QStringLiteral("symbols/") + name, box, devicePixelRatio, &color);
}

QPixmap image(const QString& name, QSize box, qreal devicePixelRatio) {
    return cached(name, box, devicePixelRatio, nullptr);
}

}  // namespace Symbols
