/*
 * An immutable memory snapshot. Its figures are gathered in Values so a sampler can fill them by
 * name and build the object once.
 */
#pragma once

#include <memory>

class IRAMInfo {
public:
    virtual ~IRAMInfo() = default;
    virtual double free() const = 0;
    virtual double active() const = 0;
    virtual double inactive() const = 0;
    virtual double wired() const = 0;
    virtual double compressed() const = 0;
    virtual double appMemory() const = 0;
    virtual double cachedFiles() const = 0;
    virtual double total() const = 0;
};

// Memory figures in GiB (2^30 bytes).
class OVRAMInfo : public IRAMInfo {
public:
    struct Values {
        // Every field defaults to 0, so a field the sampler leaves unset reads as zero.
        double free = 0, active = 0, inactive = 0, wired = 0, compressed = 0, appMemory = 0, cachedFiles = 0, total = 0;
    };
    // Values is copied in, so later changes to the caller's struct do not reach the snapshot.
    explicit OVRAMInfo(const Values& v) : v_(v) {}
    double free() const override { return v_.free; }
    double active() const override { return v_.active; }
    double inactive() const override { return v_.inactive; }
    double wired() const override { return v_.wired; }
    double compressed() const override { return v_.compressed; }
    double appMemory() const override { return v_.appMemory; }
    double cachedFiles() const override { return v_.cachedFiles; }
    double total() const override { return v_.total; }

private:
    Values v_;
};

using RAMInfoPtr = std::shared_ptr<const IRAMInfo>;
