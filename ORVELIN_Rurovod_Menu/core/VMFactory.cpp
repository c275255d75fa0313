/*
 * Builds each view model with make_shared around the service it follows, looked up in
 * DIContainer::shared() at the time of the call, so every call returns a new object and none is
 * kept here. The CPU, RAM, disk and network families each resolve one service type, and all the
 * view models of a family share it; the connected-devices ones follow the disk service too. Only
 * the disk usage graph takes more than one service.
 */
#include "core/VMFactory.h"

#include "DIContainer.h"
#include "core/IConfig.h"
#include "sampling/IFileCategorization.h"
#include "sampling/ObserverProtocols.h"
#include "viewmodels/CPULoadGraphViewModel.h"
#include "viewmodels/InternalDiskUsageGraphViewModel.h"
#include "viewmodels/MonitoringCPUDetailsViewModel.h"
#include "viewmodels/MonitoringCPUViewModel.h"
#include "viewmodels/MonitoringConnectedDevicesDetailsViewModel.h"
#include "viewmodels/MonitoringConnectedDevicesViewModel.h"
#include "viewmodels/MonitoringInternalDiskDetailsViewModel.h"
#include "viewmodels/MonitoringInternalDiskViewModel.h"
#include "viewmodels/MonitoringNetworkDetailsViewModel.h"
#include "viewmodels/MonitoringNetworkViewModel.h"
#include "viewmodels/MonitoringRAMDetailsViewModel.h"
#include "viewmodels/MonitoringRAMViewModel.h"
#include "viewmodels/RAMLoadGraphViewModel.h"

std::shared_ptr<IMonitoringCPUViewModel> VMFactory::makeMonitoringCPUViewModel() const {
    return std::make_shared<MonitoringCPUViewModel>(DIContainer::shared().resolve<IObserverCPUWithStorage>());
}

std::shared_ptr<IMonitoringRAMViewModel> VMFactory::makeMonitoringRAMViewModel() const {
    return std::make_shared<MonitoringRAMViewModel>(DIContainer::shared().resolve<IObserverRAMWithStorage>());
}

std::shared_ptr<IMonitoringInternalDiskViewModel> VMFactory::makeMonitoringInternalDiskViewModel() const {
    return std::make_shared<MonitoringInternalDiskViewModel>(DIContainer::shared().resolve<IObserverDisksWithStorage>());
}

std::shared_ptr<IMonitoringNetworkViewModel> VMFactory::makeMonitoringNetworkViewModel() const {
    return std::make_shared<MonitoringNetworkViewModel>(
        DIContainer::shared().resolve<IObserverNetTrafficWithStorage>());
}

std::shared_ptr<IMonitoringConnectedDevicesViewModel> VMFactory::makeMonitoringConnectedDevicesViewModel() const {
    // Held first as IObserverDisksStorage, so the view model gets the disk service through that
    // interface; moving it hands over the one reference without touching the count.
    std::shared_ptr<IObserverDisksStorage> observer = DIContainer::shared().resolve<IObserverDisksWithStorage>();
    return std::make_shared<MonitoringConnectedDevicesViewModel>(std::move(observer));
}

std::shared_ptr<IMonitoringCPUDetailsViewModel> VMFactory::makeMonitoringCPUDetailsViewModel() const {
    return std::make_shared<MonitoringCPUDetailsViewModel>(DIContainer::shared().resolve<IObserverCPUWithStorage>());
}

std::shared_ptr<ICPULoadGraphViewModel> VMFactory::makeCPULoadGraphViewModel() const {
    // Narrowed the same way as for connected devices, here to the CPU storage interface.
    std::shared_ptr<IObserverCPUStorage> observer = DIContainer::shared().resolve<IObserverCPUWithStorage>();
    return std::make_shared<CPULoadGraphViewModel>(std::move(observer));
}

std::shared_ptr<IMonitoringRAMDetailsViewModel> VMFactory::makeMonitoringRAMDetailsViewModel() const {
    return std::make_shared<MonitoringRAMDetailsViewModel>(DIContainer::shared().resolve<IObserverRAMWithStorage>());
}

std::shared_ptr<IRAMLoadGraphViewModel> VMFactory::makeRAMLoadGraphViewModel() const {
    // The RAM graph follows the same service type as the RAM summary and details.
    return std::make_shared<RAMLoadGraphViewModel>(DIContainer::shared().resolve<IObserverRAMWithStorage>());
}

std::shared_ptr<IMonitoringInternalDiskDetailsViewModel> VMFactory::makeMonitoringInternalDiskDetailsViewModel() const {
    return std::make_shared<MonitoringInternalDiskDetailsViewModel>(
        DIContainer::shared().resolve<IObserverDisksWithStorage>());
}

std::shared_ptr<IInternalDiskUsageGraphViewModel> VMFactory::makeInternalDiskUsageGraphViewModel() const {
    // The container is looked up once and reused for all three services.
    auto& container = DIContainer::shared();
    // Services are resolved in constructor order (configuration, disks, then file categorisation),
    // and each is moved in.
    auto config = container.resolve<IConfig>();
    auto observerDisks = container.resolve<IObserverDisksWithStorage>();
    auto fileCategorization = container.resolve<IFileCategorization>();
    return std::make_shared<InternalDiskUsageGraphViewModel>(std::move(config), std::move(observerDisks),
                                                             std::move(fileCategorization));
}

std::shared_ptr<IMonitoringNetworkDetailsViewModel> VMFactory::makeMonitoringNetworkDetailsViewModel() const {
    return std::make_shared<MonitoringNetworkDetailsViewModel>(
        DIContainer::shared().resolve<IObserverNetTrafficWithStorage>());
}

std::shared_ptr<IMonitoringConnectedDevicesDetailsViewModel>
VMFactory::makeMonitoringConnectedDevicesDetailsViewModel() const {
    // Narrowed like the summary's, so both connected-devices view models see the disk service
    // through one interface.
    std::shared_ptr<IObserverDisksStorage> observer = DIContainer::shared().resolve<IObserverDisksWithStorage>();
    return std::make_shared<MonitoringConnectedDevicesDetailsViewModel>(std::move(observer));
}
