#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "viewmodels/IDiskFileSpaceUsageItem.h"

// One slice of the internal disk's usage breakdown; also an element of the breakdown
// cached under "diskUsage" of the settings file.
class DiskFileSpaceUsageItem : public IDiskFileSpaceUsageItem {
public:
    DiskFileSpaceUsageItem(std::string id, InternalDiskUsageType type, double size, std::string sizeFormatted)
        : id_(std::move(id)), type_(type), size_(size), sizeFormatted_(std::move(sizeFormatted)) {}
    std::string id() const override { return id_; }
    InternalDiskUsageType type() const override { return type_; }
    double size() const override { return size_; }
    std::string sizeFormatted() const override { return sizeFormatted_; }

    // A fresh identity: the upper-case canonical text of a random UUID.
    static std::string makeId();

    friend bool operator==(const DiskFileSpaceUsageItem& a, const DiskFileSpaceUsageItem& b) {
        return a.id_ == b.id_ && a.type_ == b.type_ && a.size_ == b.size_ && a.sizeFormatted_ == b.sizeFormatted_;
    }

    // The cached breakdown: a binary property list, an array of dictionaries with "id",
    // "type" (a dictionary with one case name), "size" and "sizeFormatted".
    using Data = std::vector<std::uint8_t>;
    // Throws EncodingError when the list cannot be written.
    static Data encode(const std::vector<DiskFileSpaceUsageItem>& items);
    // Throws DecodingError on anything but a whole, well-formed list.
    static std::vector<DiskFileSpaceUsageItem> decode(const Data& data);

    struct EncodingError : std::runtime_error {
        using std::runtime_error::runtime_error;
    };
    struct DecodingError : std::runtime_error {
        using std::runtime_error::runtime_error;
    };

private:
    std::string id_;
    InternalDiskUsageType type_;
    double size_;
    std::string sizeFormatted_;
};
