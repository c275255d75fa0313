/*
 * An immutable category total, published by the file categoriser as a shared pointer to const.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "sampling/FoundFileCategoryType.h"

class IFoundFileCategory {
public:
    virtual ~IFoundFileCategory() = default;
    virtual const std::string& name() const = 0;
    virtual FoundFileCategoryType type() const = 0;
    virtual std::int64_t size() const = 0;
};

// One published total: the bytes of the found files of one category.
class OVFoundFileCategory : public IFoundFileCategory {
public:
    OVFoundFileCategory(std::string name, FoundFileCategoryType type, std::int64_t size)
        : name_(std::move(name)), type_(type), size_(size) {}
    const std::string& name() const override { return name_; }
    FoundFileCategoryType type() const override { return type_; }
    std::int64_t size() const override { return size_; }

private:
    std::string name_;
    FoundFileCategoryType type_;
    // The summed bytes of the category's files; it is 0 when none were found.
    std::int64_t size_;
};

using FoundFileCategoryPtr = std::shared_ptr<const IFoundFileCategory>;
