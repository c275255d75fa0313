#include "AppDelegate.h"

#include "DIContainer.h"
#include "core/Config.h"
#include "core/FileManager.h"
#include "core/ICoordinator.h"
#include "sampling/ObserverProtocols.h"
#include "viewmodels/InternalDiskUsageGraphViewModel.h"

void AppDelegate::applicationDidFinishLaunching() {
    FileManager::createAppFolders();

    auto& container = DIContainer::shared();
    container.registerAssemblies();

    // The samplers are made here and sample from launch on; the container keeps them.
    container.resolve<IObserverCPUWithStorage>();
    container.resolve<IObserverRAMWithStorage>();
    container.resolve<IObserverDisksWithStorage>();
    container.resolve<IObserverNetTrafficWithStorage>();

    appCoordinator_ = container.resolve<ICoordinator>("AppCoordinator");
    appCoordinator_->start();
}

void AppDelegate::applicationWillTerminate() {
    // A disk-usage panel still open saves its breakdown first, so the empty one below is
    // the last write.
    InternalDiskUsageGraphViewModel::disappearAllShown();
    // The next run starts without a cached breakdown.
    Config().setDiskUsage({});
    DIContainer::shared().container().removeAll();
}
