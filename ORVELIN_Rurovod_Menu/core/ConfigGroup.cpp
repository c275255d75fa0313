#include "core/ConfigGroup.h"

#include "core/FolderPaths.h"
#include "platform/plist/PropertyList.h"

namespace {
// The companion application keeps a few switches here; anything far larger or deeper is
// not its file and reads as absent.
constexpr plist::Limits kLimits{1024 * 1024, 8, 4096, 64 * 1024};
}  // namespace

const char* keyText(ConfigGroupKey key) {
    switch (key) {
        case ConfigGroupKey::TerminateGranted: return "TerminateGranted";
        case ConfigGroupKey::isEnabledAppsStatistics: return "isEnabledAppsStatistics";
        case ConfigGroupKey::isEnabledUrlStatistics: return "isEnabledUrlStatistics";
    }
    return "";
}

bool ConfigGroup::value(ConfigGroupKey key) {
    auto root = plist::readFile(path_.empty() ? FolderPaths::configShareFile() : path_, kLimits);
    if (!root) return false;
    const plist::Value* item = root->find(keyText(key));
    const bool* flag = item ? item->boolean() : nullptr;
    return flag && *flag;
}
