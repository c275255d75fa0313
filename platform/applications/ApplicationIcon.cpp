#include "platform/applications/ApplicationIcon.h"

#include <QBuffer>
#include <QByteArray>
#include <QIcon>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>
#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <string_view>
#include <sys/stat.h>
#include <vector>

#include "platform/files/HomeFolder.h"
#include "platform/files/RegularFile.h"
#include "platform/files/XdgFolders.h"
#include "platform/strings/Strings.h"

#include "platform/applications/SandboxFolders.h"

namespace {

// Scalable icons have no natural size; they are drawn at this one.
constexpr int kScalableSize = 256;
// A 1024-pixel PNG is a few megabytes; beyond this is not an application icon.
constexpr std::size_t kMaxIconBytes = 16 << 20;
constexpr std::size_t kMaxThemeIndexBytes = 1 << 20;
// Themes inheriting themes: a loop or an endless chain stops here.
constexpr std::size_t kMaxThemes = 8;

bool endsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

std::optional<QImage> decodeSvg(const QByteArray& bytes) {
    QSvgRenderer renderer(bytes);
    if (!renderer.isValid()) return std::nullopt;
    QSize size = renderer.defaultSize();
    size = size.isEmpty() ? QSize(kScalableSize, kScalableSize) : size.scaled(kScalableSize, kScalableSize, Qt::KeepAspectRatio);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    return image;
}

// The file's bytes are read here, never by Qt from the path: the path may name a FIFO
// or a device that any program of the user planted.
std::optional<QImage> fromFile(const std::string& path) {
    auto bytes = files::readRegularFile(path, kMaxIconBytes, files::Links::follow);
    if (!bytes || bytes->empty()) return std::nullopt;
    QByteArray data(reinterpret_cast<const char*>(bytes->data()), static_cast<qsizetype>(bytes->size()));
    if (endsWith(path, ".svg") || endsWith(path, ".svgz")) return decodeSvg(data);
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    QImage image = reader.read();
    if (!image.isNull()) return image;
    return decodeSvg(data);
}

bool isRegular(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The values of one key per section of a theme's index.theme.
struct ThemeIndex {
    struct Folder {
        std::string name;
        int size = 0;
        bool scalable = false;
    };
    std::vector<Folder> folders;
    std::vector<std::string> inherits;
};

std::vector<std::string> split(std::string_view text, char separator) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(separator, start);
        if (end == std::string_view::npos) end = text.size();
        auto part = strings::trimmed(text.substr(start, end - start));
        if (!part.empty()) out.emplace_back(part);
        start = end + 1;
    }
    return out;
}

// A theme's folder names are joined below its own folder and its inherited themes' names
// below each icon folder: none may lead out of them.
bool isFolderBelow(std::string_view name) {
    if (name.empty() || name.front() == '/') return false;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = std::min(name.find('/', start), name.size());
        if (name.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

bool isThemeName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

std::optional<ThemeIndex> readThemeIndex(const std::string& path) {
    auto bytes = files::readRegularFile(path, kMaxThemeIndexBytes, files::Links::follow);
    if (!bytes) return std::nullopt;
    std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    ThemeIndex index;
    std::vector<std::string> directories;
    std::string section;
    struct Values {
        int size = 0;
        bool scalable = false;
    };
    std::vector<std::pair<std::string, Values>> sections;
    for (const auto& raw : split(text, '\n')) {
        std::string_view line(raw);
        if (line.front() == '[' && line.back() == ']') {
            section = std::string(line.substr(1, line.size() - 2));
            sections.push_back({section, {}});
            continue;
        }
        auto eq = line.find('=');
        if (eq == std::string_view::npos || sections.empty()) continue;
        auto key = strings::trimmed(line.substr(0, eq));
        auto value = strings::trimmed(line.substr(eq + 1));
        auto& values = sections.back().second;
        if (section == "Icon Theme") {
            if (key == "Directories" || key == "ScaledDirectories") {
                for (auto& name : split(value, ','))
                    if (isFolderBelow(name)) directories.push_back(std::move(name));
            } else if (key == "Inherits") {
                index.inherits.clear();
                for (auto& name : split(value, ','))
                    if (isThemeName(name)) index.inherits.push_back(std::move(name));
            }
        } else if (key == "Size") {
            values.size = std::atoi(std::string(value).c_str());
        } else if (key == "Type") {
            values.scalable = value == "Scalable";
        }
    }
    for (const auto& name : directories) {
        ThemeIndex::Folder folder{name, 0, false};
        for (const auto& [sectionName, values] : sections)
            if (sectionName == name) folder = {name, values.size, values.scalable};
        index.folders.push_back(folder);
    }
    return index;
}

std::vector<std::string> iconBases() {
    std::vector<std::string> bases;
    if (std::string dataHome = xdg::dataHome(); !dataHome.empty()) bases.push_back(dataHome + "/icons");
    if (std::string home = files::homeFolder(); !home.empty()) bases.push_back(home + "/.icons");
    for (const std::string& dir : xdg::dataDirs()) bases.push_back(dir + "/icons");
    return bases;
}

// The theme's icon of that name at the largest size it offers (a scalable one counts as
// drawn at kScalableSize), looked up the way the icon theme rules say: the current theme,
// the themes it inherits, then hicolor.
std::optional<QImage> fromTheme(const std::string& name, const std::string& current) {
    std::vector<std::string> themes;
    if (isThemeName(current)) themes.push_back(current);
    const auto bases = iconBases();
    struct Candidate {
        std::string path;
        int size;
    };
    for (std::size_t t = 0; t <= themes.size() && t < kMaxThemes; ++t) {
        if (t == themes.size()) {
            if (std::find(themes.begin(), themes.end(), "hicolor") != themes.end()) break;
            themes.push_back("hicolor");
        }
        const std::string theme = themes[t];
        // The theme's index is in one of the bases; its folders are looked for in all,
        // so that icons a user installed below the data home are found too.
        std::optional<ThemeIndex> index;
        for (const auto& base : bases)
            if ((index = readThemeIndex(base + "/" + theme + "/index.theme"))) break;
        if (!index) continue;
        for (const auto& inherited : index->inherits)
            if (std::find(themes.begin(), themes.end(), inherited) == themes.end()) themes.push_back(inherited);
        std::vector<Candidate> found;
        for (const auto& base : bases) {
            for (const auto& folder : index->folders) {
                for (const char* extension : {".png", ".svg", ".xpm"}) {
                    std::string path = base + "/" + theme + "/" + folder.name + "/" + name + extension;
                    if (isRegular(path)) found.push_back({path, folder.scalable ? kScalableSize : folder.size});
                }
            }
        }
        std::stable_sort(found.begin(), found.end(), [](const Candidate& a, const Candidate& b) { return a.size > b.size; });
        for (const auto& candidate : found)
            if (auto image = fromFile(candidate.path)) return image;
    }
    return std::nullopt;
}

// Flatpak exports its applications' icons into a hicolor theme of its own folders, which
// the session's icon theme need not know: the largest fixed size there, else the
// scalable one.
std::optional<QImage> exportedIcon(const std::string& name) {
    for (const auto& installation : {sandboxfolders::flatpakUserInstallation(), sandboxfolders::flatpakSystemInstallation()}) {
        const std::string theme = installation + "/exports/share/icons/hicolor";
        DIR* folders = ::opendir(theme.c_str());
        if (!folders) continue;
        std::string best;
        int bestSize = 0;
        while (const dirent* folder = ::readdir(folders)) {
            int size = std::atoi(folder->d_name);
            std::string path = theme + "/" + folder->d_name + "/apps/" + name + ".png";
            if (size > bestSize && isRegular(path)) {
                best = path;
                bestSize = size;
            }
        }
        ::closedir(folders);
        if (!best.empty()) return fromFile(best);
        std::string scalable = theme + "/scalable/apps/" + name + ".svg";
        if (isRegular(scalable)) return fromFile(scalable);
    }
    return std::nullopt;
}

}  // namespace

std::string currentIconTheme() { return QIcon::themeName().toStdString(); }

std::optional<QImage> applicationIcon(const std::string& iconValue) { return applicationIcon(iconValue, currentIconTheme()); }

std::optional<QImage> applicationIcon(const std::string& iconValue, const std::string& themeName) {
    if (iconValue.empty()) return std::nullopt;
    if (iconValue.front() == '/') return fromFile(iconValue);
    // A name, never a path below the theme folders.
    if (iconValue.find('/') != std::string::npos || iconValue.front() == '.') return std::nullopt;
    if (auto image = fromTheme(iconValue, themeName)) return image;
    if (auto image = exportedIcon(iconValue)) return image;
    // Older programs install their icons beside the theme, in pixmaps.
    for (const char* extension : {".png", ".svg", ".xpm"}) {
        std::string path = "/usr/share/pixmaps/" + iconValue + extension;
        if (isRegular(path)) return fromFile(path);
    }
    return std::nullopt;
}

std::function<std::optional<QImage>()> iconLoader(const std::string& iconValue, const std::string& themeName) {
    if (iconValue.empty()) return {};
    return [iconValue, themeName] { return applicationIcon(iconValue, themeName); };
}
