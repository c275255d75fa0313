#include "platform/x11/ApplicationIcon.h"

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

// Flatpak exports its applications' icons into themes of its own folders, which the
// session's XDG_DATA_DIRS need not name.
void addExportedIconFolders() {
    auto paths = QIcon::themeSearchPaths();
    bool changed = false;
    for (const auto& installation : {sandboxfolders::flatpakUserInstallation(), sandboxfolders::flatpakSystemInstallation()}) {
        QString folder = QString::fromStdString(installation + "/exports/share/icons");
        if (!paths.contains(folder)) {
            paths.append(folder);
            changed = true;
        }
    }
    // Setting them anew drops Qt's theme cache: only when a folder is new.
    if (changed) QIcon::setThemeSearchPaths(paths);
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
    addExportedIconFolders();
    if (auto image = largest(QIcon::fromTheme(value))) return image;
    // Older programs install their icons beside the theme, in pixmaps.
    for (const char* extension : {".png", ".svg", ".xpm"}) {
        QString path = QStringLiteral("/usr/share/pixmaps/") + value + QLatin1String(extension);
        if (QFileInfo::exists(path)) return fromFile(path);
    }
    return std::nullopt;
}
