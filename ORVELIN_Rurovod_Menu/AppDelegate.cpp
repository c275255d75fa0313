#include "AppDelegate.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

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
    // Windows still open go first, so the views let go of what they follow: an open
    // disk-usage panel stops its search and stores its breakdown before it is emptied.
    // Hiding one window may destroy another (a popover takes its details popover along).
    QList<QPointer<QWidget>> windows;
    for (QWidget* window : QApplication::topLevelWidgets()) windows.append(window);
    for (const auto& window : windows)
        if (window && window->isVisible()) window->hide();
    // The next run starts without a cached breakdown.
    Config().setDiskUsage({});
    DIContainer::shared().container().removeAll();
}
