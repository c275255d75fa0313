/*
 * Loads the localised texts once per run. preferredLanguages builds the list of languages, and
 * loadTables reads each language's Localizable.strings resource into one merged map, held in a
 * function-local static. make looks keys up in that map. Each named accessor also caches its own
 * text in a static at its first call, so anything loaded later in the run is never seen. The
 * parser takes quoted key and value pairs joined by '=', each ended by an optional ';', and skips
 * whitespace and C-style comments between tokens.
 */
#include "core/Localized.h"

#include <QLocale>
#include <QStringList>
#include <mutex>

#include "core/Resources.h"
#include "platform/files/RegularFile.h"

namespace Localized {

namespace {

// Reads a quoted string starting at text[i] == '"'; advances i past the closing quote.
bool readQuoted(const std::string& text, std::size_t& i, std::string& out) {
    // Returns false without moving i when no quote starts there. After an opening quote, a string
    // that never closes returns false with i at the end of the text.
    if (i >= text.size() || text[i] != '"') return false;
    ++i;
    out.clear();
    while (i < text.size()) {
        char c = text[i++];
        if (c == '"') return true;
        if (c == '\\' && i < text.size()) {
            char e = text[i++];
            switch (e) {
                case 'n': out += '\n'; break;
                case 't': out += '\t'; break;
                default: out += e; break;
            }
            continue;
        }
        out += c;
    }
    return false;
}

void skipSpaceAndComments(const std::string& text, std::size_t& i) {
    while (i < text.size()) {
        // The cast to unsigned char keeps bytes above 127, such as those of UTF-8 text, out of the
        // negative range that std::isspace does not accept.
        if (std::isspace(static_cast<unsigned char>(text[i]))) {
            ++i;
        } else if (text.compare(i, 2, "//") == 0) {
            auto end = text.find('\n', i);
            i = end == std::string::npos ? text.size() : end + 1;
        } else if (text.compare(i, 2, "/*") == 0) {
            auto end = text.find("*/", i + 2);
            // Comments do not nest, and one that never closes runs to the end of the text.
            i = end == std::string::npos ? text.size() : end + 2;
        } else {
            return;
        }
    }
}

const std::map<std::string, std::string>& table() {
    // Built at the first call only; C++ initialises a function-local static once, even when
    // threads race to it.
    static const std::map<std::string, std::string> merged = loadTables(preferredLanguages());
    return merged;
}

}  // namespace

// Parsing stops at the first malformed entry and keeps what came before it: "a" = "1"; "b" "2"
// yields only a, because after "b" the next character is a quote, not '='.
std::map<std::string, std::string> parseStringsTable(const std::string& text) {
    std::map<std::string, std::string> result;
    std::size_t i = 0;
    std::string key, value;
    while (true) {
        skipSpaceAndComments(text, i);
        if (i >= text.size()) break;
        if (!readQuoted(text, i, key)) break;
        skipSpaceAndComments(text, i);
        if (i >= text.size() || text[i] != '=') break;
        ++i;
        skipSpaceAndComments(text, i);
        if (!readQuoted(text, i, value)) break;
        skipSpaceAndComments(text, i);
        // The semicolon is optional, so "a"="1" "b"="2" yields both entries.
        if (i < text.size() && text[i] == ';') ++i;
        // A key repeated later in the same file replaces its earlier value.
        result[key] = value;
    }
    return result;
}

std::map<std::string, std::string> loadTables(const std::vector<std::string>& languages) {
    std::map<std::string, std::string> result;
    // Best language first: an entry it has wins over the fallbacks.
    for (const auto& language : languages) {
        auto path = Resources::path(language + ".lproj/Localizable", "strings");
        // A language without a table, or with one that cannot be read within the 4 MiB cap, is
        // skipped without a message.
        if (!path) continue;
        auto bytes = files::readRegularFile(*path, 4 * 1024 * 1024);
        if (!bytes) continue;
        for (auto& [key, value] : parseStringsTable(std::string(bytes->begin(), bytes->end()))) {
            result.emplace(key, value);
        }
    }
    return result;
}

std::vector<std::string> preferredLanguages() {
    std::vector<std::string> languages;
    auto add = [&](const std::string& language) {
        if (language.empty()) return;
        for (const auto& known : languages)
            if (known == language) return;
        languages.push_back(language);
    };
    // Each interface language adds itself with '_' made '-', then its primary subtag: de_AT adds
    // de-AT, then de. A repeat is dropped, so each language keeps its first and best position.
    for (const QString& name : QLocale::system().uiLanguages()) {
        QString normalised = name;
        normalised.replace('_', '-');
        add(normalised.toStdString());
        add(normalised.section('-', 0, 0).toStdString());
    }
    // English comes last, so a key missing from the other tables can still be found in the English
    // one.
    add("en");
    return languages;
}

std::string make(const std::string& key) {
    const auto& entries = table();
    auto found = entries.find(key);
    // A key with no entry is returned as itself, so the key text shows in the interface.
    return found == entries.end() ? key : found->second;
}

// Defines an accessor that looks its key up once, at its first call, and returns that cached text
// for the rest of the run.
#define ORVELIN_TEXT(name, key)                 \
    const std::string& name() {                 \
        static const std::string text = make(key); \
        return text;                            \
    }

// Some accessors share a key: ramUsed and diskUsed look up "used", and ramAvaliable and
// diskAvaliable look up "avaliable". They always show the same text as used and avaliable.
ORVELIN_TEXT(systemMonitoring, "systemMonitoring")
ORVELIN_TEXT(settings, "settings")
ORVELIN_TEXT(quit, "quit")
ORVELIN_TEXT(CPU, "CPU")
ORVELIN_TEXT(RAM, "RAM")
ORVELIN_TEXT(network, "network")
ORVELIN_TEXT(connectedDevices, "connectedDevices")
ORVELIN_TEXT(noConnectedDevices, "noConnectedDevices")
ORVELIN_TEXT(used, "used")
ORVELIN_TEXT(avaliable, "avaliable")
ORVELIN_TEXT(user, "user")
ORVELIN_TEXT(system, "system")
ORVELIN_TEXT(ramUsed, "used")
ORVELIN_TEXT(ramAvaliable, "avaliable")
ORVELIN_TEXT(appMemory, "appMemory")
ORVELIN_TEXT(reservedMemory, "reservedMemory")
ORVELIN_TEXT(compressedMemory, "compressedMemory")
ORVELIN_TEXT(availableMemory, "availableMemory")
ORVELIN_TEXT(noData, "noData")
ORVELIN_TEXT(diskUsed, "used")
ORVELIN_TEXT(diskAvaliable, "avaliable")
ORVELIN_TEXT(scanning, "scanning")
ORVELIN_TEXT(showDetails, "showDetails")
ORVELIN_TEXT(catApplications, "catApplications")
ORVELIN_TEXT(catArchives, "catArchives")
ORVELIN_TEXT(catDocuments, "catDocuments")
ORVELIN_TEXT(catImages, "catImages")
ORVELIN_TEXT(catMusic, "catMusic")
ORVELIN_TEXT(catVideos, "catVideos")
ORVELIN_TEXT(catOther, "catOther")
ORVELIN_TEXT(catAvailable, "catAvailable")
ORVELIN_TEXT(catUnknown, "catUnknown")
ORVELIN_TEXT(download, "download")
ORVELIN_TEXT(upload, "upload")
ORVELIN_TEXT(GB, "GB")
ORVELIN_TEXT(MB, "MB")
ORVELIN_TEXT(sec, "sec")

#undef ORVELIN_TEXT

}  // namespace Localized
