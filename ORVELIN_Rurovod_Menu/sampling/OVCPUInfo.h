/*
 * An immutable snapshot of CPU shares, handed out as a shared pointer to const.
 */
#pragma once

#include <memory>

class ICPUInfo {
public:
    virtual ~ICPUInfo() = default;
    virtual double user() const = 0;
    virtual double system() const = 0;
    virtual double idle() const = 0;
};

// Percentages (0 to 100) of the CPU ticks of one interval.
class OVCPUInfo : public ICPUInfo {
public:
    // The values are stored as given. Because cpuShares leaves out nice ticks, the three can sum
    // to less than 100.
    OVCPUInfo(double user, double system, double idle) : user_(user), system_(system), idle_(idle) {}
    double user() const override { return user_; }
    double system() const override { return system_; }
    double idle() const override { return idle_; }

private:
    double user_, system_, idle_;
};

using CPUInfoPtr = std::shared_ptr<const ICPUInfo>;
