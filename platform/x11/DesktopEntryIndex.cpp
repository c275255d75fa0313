#include "platform/x11/DesktopEntryIndex.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <cstdlib>
#include <algorithm>
#include <set>

#include "platform/strings/Strings.h"
#include "platform/x11/SandboxFolders.h"

namespace {

std::string envOr(const char* name, const std::string& fallback) {
    const char* value = std::getenv(name);
    return value && *value ? std::string(value) : fallback;
}

// The program of an Exec line: its first word, past "env" and VAR=value words.
std::string programOf(const QString& exec) {
    const auto words = QString(exec).replace(QLatin1Char('"'), QLatin1Char(' ')).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    bool afterEnv = false;
    for (const auto& word : words) {
        if (word == QLatin1String("env")) {
            afterEnv = true;
            continue;
        }
        if (afterEnv && (word.contains(QLatin1Char('=')) || word.startsWith(QLatin1Char('-')))) continue;
        return word.toStdString();
    }
    return {};
}

std::optional<DesktopEntryIndex::Entry> parse(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return std::nullopt;
    QTextStream in(&file);
    bool inMain = false;
    DesktopEntryIndex::Entry entry;
    entry.path = path.toStdString();
    QString type;
    bool hidden = false;
    while (!in.atEnd()) {
        QString line = in.readLine().trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inMain = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inMain || line.startsWith(QLatin1Char('#'))) continue;
        auto eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0) continue;
        QString key = line.left(eq).trimmed();
        QString value = line.mid(eq + 1).trimmed();
        if (key == QLatin1String("Exec")) entry.program = programOf(value);
        else if (key == QLatin1String("Icon")) entry.icon = value.toStdString();
        else if (key == QLatin1String("StartupWMClass")) entry.startupWMClass = value.toStdString();
        else if (key == QLatin1String("Type")) type = value;
        else if (key == QLatin1String("Hidden")) hidden = value == QLatin1String("true");
    }
    if (type != QLatin1String("Application") || hidden) return std::nullopt;
    return entry;
}

}  // namespace

std::vector<std::string> DesktopEntryIndex::defaultFolders() {
    std::vector<std::string> folders{envOr("XDG_DATA_HOME", envOr("HOME", "/tmp") + "/.local/share") + "/applications"};
    for (const auto& dir : QString::fromStdString(envOr("XDG_DATA_DIRS", "/usr/local/share:/usr/share"))
                               .split(QLatin1Char(':'), Qt::SkipEmptyParts))
        folders.push_back(dir.toStdString() + "/applications");
    // Flatpak's and Snap's exports, searched like the others also where the session's
    // XDG_DATA_DIRS does not name them; a folder already listed keeps its place.
    for (const auto& folder : {sandboxfolders::flatpakUserInstallation() + "/exports/share/applications",
                               sandboxfolders::flatpakSystemInstallation() + "/exports/share/applications",
                               std::string(sandboxfolders::kSnapDesktopEntries)}) {
        if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(folder);
    }
    return folders;
}

DesktopEntryIndex::DesktopEntryIndex(std::vector<std::string> folders) {
    // An entry id seen in an earlier folder hides the same id further on.
    std::set<std::string> seen;
    for (const auto& folder : folders) {
        QDir dir(QString::fromStdString(folder));
        const auto files = dir.entryInfoList({QStringLiteral("*.desktop")}, QDir::Files, QDir::Name);
        for (const auto& info : files) {
            if (!seen.insert(info.fileName().toStdString()).second) continue;
            if (auto entry = parse(info.filePath())) entries_.push_back(*entry);
        }
    }
}

std::optional<DesktopEntryIndex::Entry> DesktopEntryIndex::find(const std::string& wmInstance,
                                                                const std::string& wmClass,
                                                                const std::string& executable) const {
    for (const auto& entry : entries_) {
        if (!entry.startupWMClass.empty() && (entry.startupWMClass == wmClass || entry.startupWMClass == wmInstance))
            return entry;
    }
    if (!executable.empty()) {
        auto exeName = strings::lastPathComponent(executable);
        for (const auto& entry : entries_) {
            if (entry.program.empty()) continue;
            if (entry.program == executable || (entry.program.find('/') == std::string::npos && entry.program == exeName))
                return entry;
        }
    }
    for (const auto& entry : entries_) {
        QString base = QFileInfo(QString::fromStdString(entry.path)).completeBaseName();
        for (const auto& name : {wmInstance, wmClass}) {
            if (!name.empty() && base.compare(QString::fromStdString(name), Qt::CaseInsensitive) == 0) return entry;
        }
    }
    return std::nullopt;
}

std::optional<DesktopEntryIndex::Entry> DesktopEntryIndex::findByAppId(const std::string& appId,
                                                                       const std::string& executable) const {
    if (!appId.empty()) {
        for (const auto& entry : entries_) {
            if (strings::lastPathComponent(entry.path) == appId + ".desktop") return entry;
        }
    }
    return find(appId, appId, executable);
}
