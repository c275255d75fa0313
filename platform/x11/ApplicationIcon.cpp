#include "platform/x11/ApplicationIcon.h"

#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QImageReader>
#include <algorithm>

#include "platform/x11/SandboxFolders.h"

namespace {

// Scalable icons have no natural size; they are drawn at this one.
constexpr int kScalableSize = 256;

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

std::optional<QImage> fromFile(const QString& path) {
    QImageReader reader(path);
    if (reader.size().isValid() && !path.endsWith(QLatin1String(".svg"))) {
        QImage image = reader.read();
        if (!image.isNull()) return image;
    }
    return largest(QIcon(path));
}

// Flatpak exports its applications' icons into a hicolor theme of its own folders, which
// the session's icon theme need not know: the largest fixed size there, else the
// scalable one.
std::optional<QImage> exportedIcon(const QString& name) {
    for (const auto& installation : {sandboxfolders::flatpakUserInstallation(), sandboxfolders::flatpakSystemInstallation()}) {
        QDir theme(QString::fromStdString(installation + "/exports/share/icons/hicolor"));
        if (!theme.exists()) continue;
        QString best;
        int bestSize = 0;
        for (const auto& folder : theme.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            int size = folder.section(QLatin1Char('x'), 0, 0).toInt();
            QString path = theme.filePath(folder + QStringLiteral("/apps/") + name + QStringLiteral(".png"));
            if (size > bestSize && QFileInfo::exists(path)) {
                best = path;
                bestSize = size;
            }
        }
        if (!best.isEmpty()) return fromFile(best);
        QString scalable = theme.filePath(QStringLiteral("scalable/apps/") + name + QStringLiteral(".svg"));
        if (QFileInfo::exists(scalable)) return fromFile(scalable);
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
    // An application id never names a file outside the theme folders.
    if (!value.contains(QLatin1Char('/')) && !value.startsWith(QLatin1Char('.'))) {
        if (auto image = exportedIcon(value)) return image;
    }
    // Older programs install their icons beside the theme, in pixmaps.
    for (const char* extension : {".png", ".svg", ".xpm"}) {
        QString path = QStringLiteral("/usr/share/pixmaps/") + value + QLatin1String(extension);
        if (QFileInfo::exists(path)) return fromFile(path);
    }
    return std::nullopt;
}
