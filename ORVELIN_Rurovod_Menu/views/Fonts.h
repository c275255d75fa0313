#pragma once

#include <QFont>
#include <QString>

// The interface's one font family, requested by face name and size. The design's faces
// ("SFUIDisplay-Regular", "-Medium", "-Bold", "-Heavy") are drawn with Inter Display
// (or Inter) at the matching weight; without Inter, Qt's default sans serif is used.
// Sizes are design points of a 1x screen and become pixel sizes, so text keeps its
// designed size at 96 dpi.
namespace Fonts {

inline const QString regular = QStringLiteral("SFUIDisplay-Regular");
inline const QString medium = QStringLiteral("SFUIDisplay-Medium");
inline const QString bold = QStringLiteral("SFUIDisplay-Bold");
inline const QString heavy = QStringLiteral("SFUIDisplay-Heavy");

// An unknown face name gives the regular weight.
QFont font(const QString& faceName, double size);

// The weight a face name stands for.
QFont::Weight weight(const QString& faceName);

}  // namespace Fonts
