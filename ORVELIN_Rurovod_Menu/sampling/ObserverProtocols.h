#pragma once

#include <vector>

#include "platform/combine/PassthroughSubject.h"
#include "sampling/OVCPUInfo.h"
#include "sampling/OVDiskInfo.h"
#include "sampling/OVNetTrafficInfo.h"
#include "sampling/OVRAMInfo.h"

// Every sampled quantity is reached through three protocols: the subject of single
// samples, the stored history with the subject of whole histories, and both joined
// (the type the sampler is registered under).

using combine::PassthroughSubject;

class IObserverCPU {
public:
    virtual ~IObserverCPU() = default;
    virtual PassthroughSubject<CPUInfoPtr>& didChangeCpuInfo() = 0;
};
class IObserverCPUStorage {
public:
    virtual ~IObserverCPUStorage() = default;
    virtual PassthroughSubject<std::vector<CPUInfoPtr>>& didChangeStorageCPUInfo() = 0;
    // At most 30 samples, oldest first; a copy taken under the sampler's lock.
    virtual std::vector<CPUInfoPtr> cpuInfoList() const = 0;
};
class IObserverCPUWithStorage : public IObserverCPU, public IObserverCPUStorage {};

class IObserverRAM {
public:
    virtual ~IObserverRAM() = default;
    virtual PassthroughSubject<RAMInfoPtr>& didChangeRamInfo() = 0;
};
class IObserverRAMStorage {
public:
    virtual ~IObserverRAMStorage() = default;
    virtual PassthroughSubject<std::vector<RAMInfoPtr>>& didChangeStorageRamInfo() = 0;
    virtual std::vector<RAMInfoPtr> ramInfoList() const = 0;
};
class IObserverRAMWithStorage : public IObserverRAM, public IObserverRAMStorage {};

class IObserverDisks {
public:
    virtual ~IObserverDisks() = default;
    virtual PassthroughSubject<DiskInfoPtr>& didChangeInternalDiskInfo() = 0;
};
class IObserverDisksStorage {
public:
    virtual ~IObserverDisksStorage() = default;
    virtual PassthroughSubject<std::vector<DiskInfoPtr>>& didChangeStorageDisksInfo() = 0;
    // The kept volumes of the last sample that kept any.
    virtual std::vector<DiskInfoPtr> storageDisksInfo() const = 0;
};
class IObserverDisksWithStorage : public IObserverDisks, public IObserverDisksStorage {};

class IObserverNetTraffic {
public:
    virtual ~IObserverNetTraffic() = default;
    // Speed records: the bytes of one 3-second period.
    virtual PassthroughSubject<NetTrafficInfoPtr>& didCheckNetTraffic() = 0;
};
class IObserverNetTrafficStorage {
public:
    virtual ~IObserverNetTrafficStorage() = default;
    // Totals records: the interface's running counters, every tick.
    virtual PassthroughSubject<NetTrafficInfoPtr>& didUpdateTotalNetTraffic() = 0;
    virtual PassthroughSubject<std::vector<NetTrafficInfoPtr>>& didChangeStorageNetTrafficInfo() = 0;
    virtual std::vector<NetTrafficInfoPtr> netTrafficInfoList() const = 0;
};
class IObserverNetTrafficWithStorage : public IObserverNetTraffic, public IObserverNetTrafficStorage {};
