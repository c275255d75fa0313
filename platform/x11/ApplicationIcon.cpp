#include "platform/x11/ApplicationIcon.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QImageReader>
#include <QPainter>
#include <QSettings>
#include <QSvgRenderer>
#include <algorithm>
#include <cstdlib>

namespace {

// Scalable icons have no natural size; they are drawn at this one.
constexpr int kScalableSize = 256;
// An index.theme is outside data: bounded before it is read.
constexpr qint64 kMaxIndexBytes = 1 << 20;
constexpr qsizetype kMaxThemeFolders = 1000;

std::optional<QImage> largest(const QIcon& icon) {
    if (icon.isNull()) return std::nullopt;
    auto sizes = icon.availableSizes();
    QSize size(kScalableSize, kScalableSize);
    if (!sizes.isEmpty()) {
        size = *std::max_element(sizes.begin(), sizes.end(),
                                 [](const QSize& a, const QSize& b) { return a.width() * a.height() < b.width() * b.height(); });
    }
    QImage image = icon.pixmap(size).toImage();
    if (image.isNull()) return std::nullopt;
    return image;
}

// Drawn with QtSvg itself, not through Qt's SVG image and icon plugins: Debian 13 ships
// those in a package of their own that nothing pulls in, and without them an application
// with only a scalable icon (xterm) had none.
std::optional<QImage> fromSvg(const QString& path) {
    QSvgRenderer renderer(path);
    if (!renderer.isValid()) return std::nullopt;
    renderer.setAspectRatioMode(Qt::KeepAspectRatio);
    QImage image(kScalableSize, kScalableSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    return image;
}

std::optional<QImage> fromFile(const QString& path) {
    if (path.endsWith(QLatin1String(".svg"))) return fromSvg(path);
    QImageReader reader(path);
    if (reader.size().isValid()) {
        QImage image = reader.read();
        if (!image.isNull()) return image;
    }
    return largest(QIcon(path));
}

QString envOr(const char* name, const QString& fallback) {
    const char* value = std::getenv(name);
    return value && *value ? QString::fromLocal8Bit(value) : fallback;
}

// Qt's own search path, then the icon-theme folders of the XDG base directories: without a
// desktop's platform theme (offscreen, a bare X session) Qt searches only its resources.
QStringList themeFolders() {
    QStringList folders = QIcon::themeSearchPaths();
    const QString home = envOr("HOME", QStringLiteral("/tmp"));
    QStringList data{envOr("XDG_DATA_HOME", home + QLatin1String("/.local/share"))};
    data << envOr("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share")).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    QStringList xdg{home + QLatin1String("/.icons")};
    for (const auto& dir : data) xdg << dir + QLatin1String("/icons");
    for (const auto& folder : xdg) {
        if (!folders.contains(folder)) folders << folder;
    }
    return folders;
}

// The scalable image of a theme name in the theme, else in hicolor: the SVG file in one
// of the folders the theme's index lists.
std::optional<QString> scalableInTheme(const QString& name) {
    QStringList themes{QIcon::themeName()};
    if (!themes.contains(QStringLiteral("hicolor"))) themes << QStringLiteral("hicolor");
    for (const auto& base : themeFolders()) {
        for (const auto& theme : themes) {
            QDir dir(base + QLatin1Char('/') + theme);
            QFileInfo index(dir.filePath(QStringLiteral("index.theme")));
            if (!index.isFile() || index.size() > kMaxIndexBytes) continue;
            QSettings settings(index.filePath(), QSettings::IniFormat);
            QStringList folders = settings.value(QStringLiteral("Icon Theme/Directories")).toStringList();
            folders << settings.value(QStringLiteral("Icon Theme/ScaledDirectories")).toStringList();
            for (const auto& folder : folders.mid(0, kMaxThemeFolders)) {
                QString path = dir.filePath(folder + QLatin1Char('/') + name + QLatin1String(".svg"));
                if (QFileInfo(path).isFile()) return path;
            }
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<QImage> applicationIcon(const std::string& iconValue) {
    if (iconValue.empty()) return std::nullopt;
    QString value = QString::fromStdString(iconValue);
    if (value.startsWith(QLatin1Char('/'))) {
        if (!QFileInfo::exists(value)) return std::nullopt;
        return fromFile(value);
    }
    if (QIcon::themeName().isEmpty()) QIcon::setThemeName(QStringLiteral("hicolor"));
    if (auto image = largest(QIcon::fromTheme(value))) return image;
    if (auto path = scalableInTheme(value)) {
        if (auto image = fromSvg(*path)) return image;
    }
    // Older programs install their icons beside the theme, in pixmaps.
    for (const char* extension : {".png", ".svg", ".xpm"}) {
        QString path = QStringLiteral("/usr/share/pixmaps/") + value + QLatin1String(extension);
        if (QFileInfo::exists(path)) return fromFile(path);
    }
    return std::nullopt;
}
