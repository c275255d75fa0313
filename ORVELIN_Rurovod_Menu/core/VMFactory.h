#pragma once

#include <memory>

class IMonitoringCPUViewModel;
class IMonitoringRAMViewModel;
class IMonitoringInternalDiskViewModel;
class IMonitoringNetworkViewModel;
class IMonitoringConnectedDevicesViewModel;
class IMonitoringCPUDetailsViewModel;
class ICPULoadGraphViewModel;
class IMonitoringRAMDetailsViewModel;
class IRAMLoadGraphViewModel;
class IMonitoringInternalDiskDetailsViewModel;
class IInternalDiskUsageGraphViewModel;
class IMonitoringNetworkDetailsViewModel;
class IMonitoringConnectedDevicesDetailsViewModel;

// Makes the view models the views ask for, each with its services looked up in the
// container; stateless, one per coordinator, handed to every view. Every call makes a new
// view model, seeded from its sampler's stored samples and following it. Main thread only.
class VMFactory {
public:
    VMFactory() = default;

    std::shared_ptr<IMonitoringCPUViewModel> makeMonitoringCPUViewModel() const;
    std::shared_ptr<IMonitoringRAMViewModel> makeMonitoringRAMViewModel() const;
    std::shared_ptr<IMonitoringInternalDiskViewModel> makeMonitoringInternalDiskViewModel() const;
    std::shared_ptr<IMonitoringNetworkViewModel> makeMonitoringNetworkViewModel() const;
    std::shared_ptr<IMonitoringConnectedDevicesViewModel> makeMonitoringConnectedDevicesViewModel() const;
    std::shared_ptr<IMonitoringCPUDetailsViewModel> makeMonitoringCPUDetailsViewModel() const;
    std::shared_ptr<ICPULoadGraphViewModel> makeCPULoadGraphViewModel() const;
    std::shared_ptr<IMonitoringRAMDetailsViewModel> makeMonitoringRAMDetailsViewModel() const;
    std::shared_ptr<IRAMLoadGraphViewModel> makeRAMLoadGraphViewModel() const;
    std::shared_ptr<IMonitoringInternalDiskDetailsViewModel> makeMonitoringInternalDiskDetailsViewModel() const;
    std::shared_ptr<IInternalDiskUsageGraphViewModel> makeInternalDiskUsageGraphViewModel() const;
    std::shared_ptr<IMonitoringNetworkDetailsViewModel> makeMonitoringNetworkDetailsViewModel() const;
    std::shared_ptr<IMonitoringConnectedDevicesDetailsViewModel> makeMonitoringConnectedDevicesDetailsViewModel() const;
};
