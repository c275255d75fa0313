/*
 * Test doubles for the samplers, the file categorizer and the config store, with all of their
 * state public. Each subject getter returns a reference to a public subject, so a test publishes
 * by calling send on it, and each list getter returns a copy of a public vector that view models
 * read when they are built. The categorizer and config fakes count calls so tests can check
 * starts, stops and writes, and the free functions build the shared info records that tests feed
 * in.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/IConfig.h"
#include "sampling/IFileCategorization.h"
#include "sampling/ObserverProtocols.h"

// Samplers that hold what a test puts into them and publish when the test says so.

class FakeObserverCPU : public IObserverCPUWithStorage {
public:
    // Because the member is returned by reference, a view model that subscribes here receives
    // whatever the test sends on single.
    PassthroughSubject<CPUInfoPtr>& didChangeCpuInfo() override { return single; }
    PassthroughSubject<std::vector<CPUInfoPtr>>& didChangeStorageCPUInfo() override { return storage; }
    // Returned by value, so the caller gets the vector as it stands at the time of the call.
    std::vector<CPUInfoPtr> cpuInfoList() const override { return history; }

    PassthroughSubject<CPUInfoPtr> single;
    PassthroughSubject<std::vector<CPUInfoPtr>> storage;
    std::vector<CPUInfoPtr> history;
};

class FakeObserverRAM : public IObserverRAMWithStorage {
public:
    PassthroughSubject<RAMInfoPtr>& didChangeRamInfo() override { return single; }
    PassthroughSubject<std::vector<RAMInfoPtr>>& didChangeStorageRamInfo() override { return storage; }
    std::vector<RAMInfoPtr> ramInfoList() const override { return history; }

    PassthroughSubject<RAMInfoPtr> single;
    PassthroughSubject<std::vector<RAMInfoPtr>> storage;
    std::vector<RAMInfoPtr> history;
};

class FakeObserverDisks : public IObserverDisksWithStorage {
public:
    PassthroughSubject<DiskInfoPtr>& didChangeInternalDiskInfo() override { return internal; }
    PassthroughSubject<std::vector<DiskInfoPtr>>& didChangeStorageDisksInfo() override { return storage; }
    // Tests fill disks before constructing a view model, which seeds its state from this list.
    std::vector<DiskInfoPtr> storageDisksInfo() const override { return disks; }

    PassthroughSubject<DiskInfoPtr> internal;
    PassthroughSubject<std::vector<DiskInfoPtr>> storage;
    std::vector<DiskInfoPtr> disks;
};

class FakeObserverNetTraffic : public IObserverNetTrafficWithStorage {
public:
    PassthroughSubject<NetTrafficInfoPtr>& didCheckNetTraffic() override { return single; }
    // Totals travel on their own subject, separate from the per-sample one.
    PassthroughSubject<NetTrafficInfoPtr>& didUpdateTotalNetTraffic() override { return totals; }
    PassthroughSubject<std::vector<NetTrafficInfoPtr>>& didChangeStorageNetTrafficInfo() override { return storage; }
    std::vector<NetTrafficInfoPtr> netTrafficInfoList() const override { return history; }

    PassthroughSubject<NetTrafficInfoPtr> single;
    PassthroughSubject<NetTrafficInfoPtr> totals;
    PassthroughSubject<std::vector<NetTrafficInfoPtr>> storage;
    std::vector<NetTrafficInfoPtr> history;
};

class FakeFileCategorization : public IFileCategorization {
public:
    combine::PassthroughSubject<std::vector<FoundFileCategoryPtr>>& didFoundFileCategories() override { return found; }
    // Counts calls and tracks running, so tests can see whether the last stop left the search off.
    void start() override {
        ++starts;
        running = true;
    }
    void stop() override {
        ++stops;
        running = false;
    }

    combine::PassthroughSubject<std::vector<FoundFileCategoryPtr>> found;
    int starts = 0;
    int stops = 0;
    bool running = false;
};

class FakeConfig : public IConfig {
public:
    // Hands back whatever the test stored; nullopt means nothing is cached yet.
    std::optional<Data> getDiskUsage() override { return stored; }
    // Each write is counted, so tests can show that a path saved nothing.
    void setDiskUsage(const Data& data) override {
        stored = data;
        ++writes;
    }

    std::optional<Data> stored;
    int writes = 0;
};

inline CPUInfoPtr cpu(double user, double system, double idle = 0) {
    return std::make_shared<OVCPUInfo>(user, system, idle);
}
inline RAMInfoPtr ram(double appMemory, double wired, double compressed, double total) {
    OVRAMInfo::Values v;
    v.appMemory = appMemory;
    v.wired = wired;
    v.compressed = compressed;
    v.total = total;
    return std::make_shared<OVRAMInfo>(v);
}
// Sizes go in as the numbers the view models show in GB; for example, 87.654 appears as 87.65 GB.
inline DiskInfoPtr disk(std::string name, double total, double used, double avaliable, bool isInternal) {
    return std::make_shared<OVDiskInfo>(0, std::move(name), total, used, avaliable, isInternal);
}
inline NetTrafficInfoPtr net(std::uint64_t received, std::uint64_t sent) {
    // A default Date is used because the tests look only at byte counts.
    return std::make_shared<OVNetTrafficInfo>(Date{}, received, sent);
}
