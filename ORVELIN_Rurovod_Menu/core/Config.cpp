#include "core/Config.h"

#include "core/FolderPaths.h"
#include "platform/plist/PropertyList.h"

namespace {
constexpr const char* kDiskUsage = "diskUsage";
constexpr unsigned kFileMode = 0600;
}  // namespace

std::string Config::location() const { return path_.empty() ? FolderPaths::configFile() : path_; }

std::optional<Data> Config::getDiskUsage() {
    plist::Node root = plist::parseFile(location());
    if (!root || plist_get_node_type(root.get()) != PLIST_DICT) return std::nullopt;
    plist_t value = plist_dict_get_item(root.get(), kDiskUsage);
    if (!value || plist_get_node_type(value) != PLIST_DATA) return std::nullopt;
    char* bytes = nullptr;
    uint64_t length = 0;
    plist_get_data_val(value, &bytes, &length);
    Data data(bytes, bytes + length);
    std::free(bytes);
    return data;
}

void Config::setDiskUsage(const Data& data) {
    std::string path = location();
    plist::Node root = plist::parseFile(path);
    // A missing or foreign file stays as it is: no file is created.
    if (!root || plist_get_node_type(root.get()) != PLIST_DICT) return;
    plist_dict_set_item(root.get(), kDiskUsage,
                        plist_new_data(reinterpret_cast<const char*>(data.data()), data.size()));
    // A failed write is dropped without a message.
    plist::writeFileAtomically(path, plist::toXml(root.get()), kFileMode);
}
