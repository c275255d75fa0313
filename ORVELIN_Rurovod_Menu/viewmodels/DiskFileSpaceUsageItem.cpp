/*
 * Turns the cached disk-usage breakdown into a binary property list and back. encode writes each
 * item as a dictionary whose type is a one-key dictionary naming the case over an empty
 * dictionary. decode parses under fixed limits, then checks each element through small helpers
 * that throw DecodingError on a missing key or a wrong kind of value. Decoding is all or nothing:
 * the first bad element ends it, and no partial list is returned.
 */
#include "viewmodels/DiskFileSpaceUsageItem.h"

#include <QUuid>
#include <optional>

#include "platform/plist/PropertyList.h"

std::string DiskFileSpaceUsageItem::makeId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString();
}

DiskFileSpaceUsageItem::Data DiskFileSpaceUsageItem::encode(const std::vector<DiskFileSpaceUsageItem>& items) {
    plist::Value::Array array;
    for (const auto& item : items) {
        // The same shape typeValue demands on reading: exactly one case name, its value a
        // dictionary.
        plist::Value::Dictionary type{{InternalDiskUsageTypes::name(item.type_), plist::Value::Dictionary{}}};
        array.emplace_back(plist::Value::Dictionary{
            {"id", item.id_},
            {"type", std::move(type)},
            {"size", item.size_},
            {"sizeFormatted", item.sizeFormatted_},
        });
    }
    Data data = plist::toBinary(plist::Value(std::move(array)));
    // An empty output is taken as failure.
    if (data.empty()) throw EncodingError("The breakdown could not be written as a property list.");
    return data;
}

namespace {

using DecodingError = DiskFileSpaceUsageItem::DecodingError;

// The cached breakdown is read back from a file any program of the user can write. A
// breakdown has nine slices of short texts: far more, longer or deeper is not one.
constexpr plist::Limits kLimits{64 * 1024, 8, 1024, 1024};
// Checked before anything is reserved, so an oversized array never drives the allocation.
constexpr std::size_t kMaxItems = 32;

const plist::Value& requireEntry(const plist::Value& dict, const char* key) {
    const plist::Value* value = dict.find(key);
    if (!value) throw DecodingError(std::string("No value associated with key \"") + key + "\".");
    return *value;
}

std::string stringValue(const plist::Value& dict, const char* key) {
    const std::string* text = requireEntry(dict, key).string();
    if (!text) throw DecodingError(std::string("Expected to decode String for key \"") + key + "\".");
    return *text;
}

double numberValue(const plist::Value& dict, const char* key) {
    const plist::Value& value = requireEntry(dict, key);
    if (const double* real = value.real()) return *real;
    // An integer is read as signed 64 bits before the conversion, so a negative size, which the
    // other slice may have, comes back negative; a stored 1000 gives 1000.0.
    if (const auto* integer = value.integer()) return static_cast<double>(static_cast<std::int64_t>(integer->bits));
    throw DecodingError(std::string("Expected to decode Double for key \"") + key + "\".");
}

// The one case key of a "type" dictionary; keys that are no case name are not counted.
InternalDiskUsageType typeValue(const plist::Value& typeDict) {
    std::optional<InternalDiskUsageType> found;
    const plist::Value* foundValue = nullptr;
    int count = 0;
    // The caller has already checked that this is a dictionary. Keys that match no case name are
    // skipped, so one case name beside unknown keys passes, while none or two fail.
    for (const auto& [key, value] : *typeDict.dictionary()) {
        if (auto type = InternalDiskUsageTypes::fromName(key)) {
            ++count;
            found = type;
            foundValue = &value;
        }
    }
    if (count != 1) throw DecodingError("Invalid number of keys found, expected one.");
    // Set whenever count is 1, so it is not null here.
    if (!foundValue->dictionary())
        throw DecodingError("Expected to decode Dictionary for the case of InternalDiskUsageType.");
    return *found;
}

}  // namespace

std::vector<DiskFileSpaceUsageItem> DiskFileSpaceUsageItem::decode(const Data& data) {
    auto root = plist::parse(data, kLimits);
    if (!root) throw DecodingError("The given data was not a valid property list.");
    const auto* elements = root->array();
    if (!elements) throw DecodingError("Expected to decode Array.");
    if (elements->size() > kMaxItems) throw DecodingError("The breakdown holds more slices than a disk has.");
    std::vector<DiskFileSpaceUsageItem> items;
    items.reserve(elements->size());
    for (const auto& element : *elements) {
        if (!element.dictionary()) throw DecodingError("Expected to decode Dictionary.");
        std::string id = stringValue(element, "id");
        const plist::Value& type = requireEntry(element, "type");
        if (!type.dictionary()) throw DecodingError("Expected to decode Dictionary for key \"type\".");
        InternalDiskUsageType kind = typeValue(type);
        double size = numberValue(element, "size");
        std::string sizeFormatted = stringValue(element, "sizeFormatted");
        items.emplace_back(std::move(id), kind, size, std::move(sizeFormatted));
    }
    return items;
}
