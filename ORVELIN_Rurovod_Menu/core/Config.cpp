#include "core/Config.h"

#include "core/FolderPaths.h"
#include "platform/files/AtomicFile.h"
#include "platform/plist/PropertyList.h"

namespace {
constexpr const char* kDiskUsage = "diskUsage";
constexpr unsigned kFileMode = 0600;
// A few keys and the cached breakdown (well under a kilobyte); anything far larger or
// deeper is not this program's file and reads as absent.
constexpr plist::Limits kLimits{4 * 1024 * 1024, 16, 16384, 64 * 1024};
}  // namespace

std::string Config::location() const { return path_.empty() ? FolderPaths::configFile() : path_; }

std::optional<Data> Config::getDiskUsage() {
    auto root = plist::readFile(location(), kLimits);
    if (!root) return std::nullopt;
    const plist::Value* value = root->find(kDiskUsage);
    if (!value || !value->data()) return std::nullopt;
    return *value->data();
}

void Config::setDiskUsage(const Data& data) {
    std::string path = location();
    auto root = plist::readFile(path, kLimits);
    // A missing or foreign file stays as it is: no file is created.
    if (!root || !root->dictionary()) return;
    root->set(kDiskUsage, plist::Value(data));
    // A failed write is dropped without a message.
    auto bytes = plist::toXml(*root);
    if (!bytes.empty()) files::writeFileAtomically(path, bytes, kFileMode);
}
