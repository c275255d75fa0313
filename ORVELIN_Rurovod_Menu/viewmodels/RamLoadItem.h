/*
 * An immutable set of doughnut segment values in gigabytes with an id, handed out through the
 * IRAMLoadItem interface and compared field by field.
 */
#pragma once

#include "viewmodels/IRAMLoadItem.h"

class RamLoadItem : public IRAMLoadItem {
public:
    RamLoadItem(QUuid id, double appMemoryGb, double avaliableGb, double compressedGb, double reservedGb, double totalGb)
        : id_(id), appMemoryGb_(appMemoryGb), avaliableGb_(avaliableGb), compressedGb_(compressedGb),
          reservedGb_(reservedGb), totalGb_(totalGb) {}
    QUuid id() const override { return id_; }
    double appMemoryGb() const override { return appMemoryGb_; }
    double avaliableGb() const override { return avaliableGb_; }
    double compressedGb() const override { return compressedGb_; }
    double reservedGb() const override { return reservedGb_; }
    double totalGb() const override { return totalGb_; }

    /* The id takes part, so items from different samples differ even when their figures are equal.
       The doubles compare exactly, and a NaN field makes an item unequal even to itself. */
    friend bool operator==(const RamLoadItem& a, const RamLoadItem& b) {
        return a.id_ == b.id_ && a.appMemoryGb_ == b.appMemoryGb_ && a.avaliableGb_ == b.avaliableGb_ &&
               a.compressedGb_ == b.compressedGb_ && a.reservedGb_ == b.reservedGb_ && a.totalGb_ == b.totalGb_;
    }

private:
    QUuid id_;
    double appMemoryGb_, avaliableGb_, compressedGb_, reservedGb_, totalGb_;
};
