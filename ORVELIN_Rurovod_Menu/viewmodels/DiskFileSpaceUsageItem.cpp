#include "viewmodels/DiskFileSpaceUsageItem.h"

#include <QUuid>
#include <cstdlib>

#include "platform/plist/PropertyList.h"

std::string DiskFileSpaceUsageItem::makeId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString();
}

DiskFileSpaceUsageItem::Data DiskFileSpaceUsageItem::encode(const std::vector<DiskFileSpaceUsageItem>& items) {
    plist::Node array(plist_new_array());
    for (const auto& item : items) {
        plist_t element = plist_new_dict();
        plist_dict_set_item(element, "id", plist_new_string(item.id_.c_str()));
        plist_t type = plist_new_dict();
        plist_dict_set_item(type, InternalDiskUsageTypes::name(item.type_), plist_new_dict());
        plist_dict_set_item(element, "type", type);
        plist_dict_set_item(element, "size", plist_new_real(item.size_));
        plist_dict_set_item(element, "sizeFormatted", plist_new_string(item.sizeFormatted_.c_str()));
        plist_array_append_item(array.get(), element);
    }
    Data data = plist::toBinary(array.get());
    if (data.empty()) throw EncodingError("The breakdown could not be written as a property list.");
    return data;
}

namespace {

using DecodingError = DiskFileSpaceUsageItem::DecodingError;

plist_t requireEntry(plist_t dict, const char* key, plist_type kind, const char* kindName) {
    plist_t value = plist_dict_get_item(dict, key);
    if (!value) throw DecodingError(std::string("No value associated with key \"") + key + "\".");
    if (plist_get_node_type(value) != kind)
        throw DecodingError(std::string("Expected to decode ") + kindName + " for key \"" + key + "\".");
    return value;
}

std::string stringValue(plist_t node) {
    char* text = nullptr;
    plist_get_string_val(node, &text);
    std::string result = text ? text : "";
    std::free(text);
    return result;
}

double numberValue(plist_t dict, const char* key) {
    plist_t value = plist_dict_get_item(dict, key);
    if (!value) throw DecodingError(std::string("No value associated with key \"") + key + "\".");
    switch (plist_get_node_type(value)) {
        case PLIST_REAL: {
            double number = 0;
            plist_get_real_val(value, &number);
            return number;
        }
        case PLIST_UINT: {
            std::uint64_t number = 0;
            plist_get_uint_val(value, &number);
            // libplist keeps negative integers in two's complement.
            return static_cast<double>(static_cast<std::int64_t>(number));
        }
        default:
            throw DecodingError(std::string("Expected to decode Double for key \"") + key + "\".");
    }
}

// The one case key of a "type" dictionary; keys that are no case name are not counted.
InternalDiskUsageType typeValue(plist_t typeDict) {
    std::optional<InternalDiskUsageType> found;
    plist_t foundValue = nullptr;
    int count = 0;
    plist_dict_iter iter = nullptr;
    plist_dict_new_iter(typeDict, &iter);
    while (iter) {
        char* key = nullptr;
        plist_t value = nullptr;
        plist_dict_next_item(typeDict, iter, &key, &value);
        if (!key) break;
        if (auto type = InternalDiskUsageTypes::fromName(key)) {
            ++count;
            found = type;
            foundValue = value;
        }
        std::free(key);
    }
    std::free(iter);
    if (count != 1) throw DecodingError("Invalid number of keys found, expected one.");
    if (plist_get_node_type(foundValue) != PLIST_DICT)
        throw DecodingError("Expected to decode Dictionary for the case of InternalDiskUsageType.");
    return *found;
}

}  // namespace

std::vector<DiskFileSpaceUsageItem> DiskFileSpaceUsageItem::decode(const Data& data) {
    plist::Node root = plist::parse(data);
    if (!root) throw DecodingError("The given data was not a valid property list.");
    if (plist_get_node_type(root.get()) != PLIST_ARRAY) throw DecodingError("Expected to decode Array.");
    std::vector<DiskFileSpaceUsageItem> items;
    const std::uint32_t count = plist_array_get_size(root.get());
    items.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        plist_t element = plist_array_get_item(root.get(), i);
        if (plist_get_node_type(element) != PLIST_DICT) throw DecodingError("Expected to decode Dictionary.");
        std::string id = stringValue(requireEntry(element, "id", PLIST_STRING, "String"));
        InternalDiskUsageType type = typeValue(requireEntry(element, "type", PLIST_DICT, "Dictionary"));
        double size = numberValue(element, "size");
        std::string sizeFormatted = stringValue(requireEntry(element, "sizeFormatted", PLIST_STRING, "String"));
        items.emplace_back(std::move(id), type, size, std::move(sizeFormatted));
    }
    return items;
}
