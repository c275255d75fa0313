/*
 * An immutable description of one volume, built by ObserverDisks and handed out as a shared
 * pointer to const.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class IDiskInfo {
public:
    virtual ~IDiskInfo() = default;
    virtual std::int64_t identifier() const = 0;
    virtual const std::string& name() const = 0;
    virtual double total() const = 0;
    virtual double used() const = 0;
    virtual double avaliable() const = 0;
    virtual bool isInternal() const = 0;
};

// One volume; sizes in GB of 10^9 bytes. identifier is equal for the same volume
// within one run only.
class OVDiskInfo : public IDiskInfo {
public:
    // Nothing here checks the sizes. For example, 500,000,000,000 bytes is stored as 500.0. In
    // records built by ObserverDisks, used is total minus avaliable.
    OVDiskInfo(std::int64_t identifier, std::string name, double total, double used, double avaliable, bool isInternal)
        : identifier_(identifier), name_(std::move(name)), total_(total), used_(used), avaliable_(avaliable),
          isInternal_(isInternal) {}
    std::int64_t identifier() const override { return identifier_; }
    const std::string& name() const override { return name_; }
    double total() const override { return total_; }
    double used() const override { return used_; }
    double avaliable() const override { return avaliable_; }
    bool isInternal() const override { return isInternal_; }

private:
    std::int64_t identifier_;
    std::string name_;
    double total_, used_, avaliable_;
    bool isInternal_;
};

using DiskInfoPtr = std::shared_ptr<const IDiskInfo>;
