#include "views/Fonts.h"

#include <QFontDatabase>
#include <QStringList>
#include <cmath>

namespace Fonts {

QFont::Weight weight(const QString& faceName) {
    if (faceName == medium) return QFont::Medium;
    if (faceName == bold) return QFont::Bold;
    if (faceName == heavy) return QFont::ExtraBold;
    return QFont::Normal;
}

QFont font(const QString& faceName, double size) {
    QFont font;
    // The display cut matches the design's display faces best; the text cut and the
    // default sans serif follow in that order.
    font.setFamilies({QStringLiteral("Inter Display"), QStringLiteral("Inter")});
    font.setStyleHint(QFont::SansSerif);
    font.setWeight(weight(faceName));
    font.setPixelSize(std::max(1, int(std::lround(size))));
    return font;
}

}  // namespace Fonts
