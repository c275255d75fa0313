#pragma once

#include <QColor>
#include <QPixmap>
#include <QSize>
#include <QString>

// The symbols the views draw (our own artwork in resources/symbols, one SVG per name)
// and the image assets of resources/. Symbols are tinted with one colour; image assets
// keep their own colours.
namespace Symbols {

inline const QString cpu = QStringLiteral("cpu");
inline const QString memorychip = QStringLiteral("memorychip");
inline const QString internaldrive = QStringLiteral("internaldrive");
inline const QString externaldrive = QStringLiteral("externaldrive");
inline const QString network = QStringLiteral("network");
inline const QString arrowUp = QStringLiteral("arrowshape.up.fill");
inline const QString arrowDown = QStringLiteral("arrowshape.down.fill");
inline const QString ellipsisCircle = QStringLiteral("ellipsis.circle.fill");
inline const QString circle = QStringLiteral("circle.fill");

// The symbol scaled to fit inside box (aspect ratio kept, centred), every opaque pixel
// in colour. devicePixelRatio > 1 renders sharper for high-density screens. A missing
// symbol gives an empty (transparent) pixmap of the box's size.
QPixmap symbol(const QString& name, QSize box, const QColor& color, qreal devicePixelRatio = 1.0);

// An image asset (resources/<name>.svg) scaled to fit inside box, in its own colours.
QPixmap image(const QString& name, QSize box, qreal devicePixelRatio = 1.0);

}  // namespace Symbols
