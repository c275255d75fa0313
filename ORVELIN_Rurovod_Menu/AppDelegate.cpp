#include "AppDelegate.h"

#include "DIContainer.h"
#include "core/Config.h"
#include "core/FileManager.h"
#include "core/ICoordinator.h"
#include "sampling/ObserverProtocols.h"

void AppDelegate::applicationDidFinishLaunching() {
    FileManager::createAppFolders();

    auto& container = DIContainer::shared();
    container.registerAssemblies();

    // The samplers are made here and sample from launch on; the container keeps them.
    container.resolve<IObserverCPUWithStorage>();
    container.resolve<IObserverRAMWithStorage>();

    appCoordinator_ = container.resolve<ICoordinator>("AppCoordinator");
    appCoordinator_->start();
}

void AppDelegate::applicationWillTerminate() {
    // The next run starts without a cached breakdown.
    Config().setDiskUsage({});
    DIContainer::shared().container().removeAll();
}
