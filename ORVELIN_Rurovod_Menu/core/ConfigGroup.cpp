#include "core/ConfigGroup.h"

#include "core/FolderPaths.h"
#include "platform/plist/PropertyList.h"

const char* keyText(ConfigGroupKey key) {
    switch (key) {
        case ConfigGroupKey::TerminateGranted: return "TerminateGranted";
        case ConfigGroupKey::isEnabledAppsStatistics: return "isEnabledAppsStatistics";
        case ConfigGroupKey::isEnabledUrlStatistics: return "isEnabledUrlStatistics";
    }
    return "";
}

bool ConfigGroup::value(ConfigGroupKey key) {
    plist::Node root = plist::parseFile(path_.empty() ? FolderPaths::configShareFile() : path_);
    if (!root || plist_get_node_type(root.get()) != PLIST_DICT) return false;
    plist_t item = plist_dict_get_item(root.get(), keyText(key));
    if (!item || plist_get_node_type(item) != PLIST_BOOLEAN) return false;
    uint8_t flag = 0;
    plist_get_bool_val(item, &flag);
    return flag != 0;
}
