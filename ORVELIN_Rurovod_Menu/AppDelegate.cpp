#include "AppDelegate.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include "DIContainer.h"
#include "core/Config.h"
#include "core/FileManager.h"
#include "core/ICoordinator.h"
#include "sampling/ObserverProtocols.h"
#include "statistics/IObserverBrowsers.h"
#include "statistics/IRepositoryApplicationStatistics.h"
#include "statistics/IRepositoryUrlStatistics.h"
#include "statistics/MonitoringApplications.h"
#include "statistics/MonitoringBrowsers.h"
#include "statistics/StatisticsWriter.h"
#include "core/DebugPrint.h"
#include "viewmodels/InternalDiskUsageGraphViewModel.h"
#include "views/PopoverWarmUp.h"

namespace {
constexpr std::chrono::milliseconds kStatisticsFlushBound{2000};
}  // namespace

AppDelegate::AppDelegate() = default;
AppDelegate::~AppDelegate() = default;

void AppDelegate::applicationDidFinishLaunching() {
    FileManager::createAppFolders();

    auto& container = DIContainer::shared();
    container.registerAssemblies();

    // The samplers are made here and sample from launch on; the container keeps them.
    container.resolve<IObserverCPUWithStorage>();
    container.resolve<IObserverRAMWithStorage>();
    container.resolve<IObserverDisksWithStorage>();
    container.resolve<IObserverNetTrafficWithStorage>();

    // The usage observers start following their events as they are made.
    auto observerApplications = container.resolve<IObserverApplications>();
    auto observerBrowsers = container.resolve<IObserverBrowsers>();
    auto configGroup = container.resolve<IConfigGroup>();
    auto repositoryApplications = container.resolve<IRepositoryApplicationStatistics>();
    auto repositoryUrls = container.resolve<IRepositoryUrlStatistics>();
    monitoringApplications_ =
        std::make_unique<MonitoringApplications>(configGroup, observerApplications, repositoryApplications);
    monitoringBrowsers_ = std::make_unique<MonitoringBrowsers>(configGroup, observerBrowsers, repositoryUrls);

    appCoordinator_ = container.resolve<ICoordinator>("AppCoordinator");
    appCoordinator_->start();
    // The first click on the status item is then as quick as the later ones.
    PopoverWarmUp::schedule();
}

void AppDelegate::applicationWillTerminate() {
    // Windows still open go first, so the views let go of what they follow: an open
    // disk-usage panel stops its search and stores its breakdown before it is emptied.
    // Hiding one window may destroy another (a popover takes its details popover along).
    QList<QPointer<QWidget>> windows;
    for (QWidget* window : QApplication::topLevelWidgets()) windows.append(window);
    for (const auto& window : windows)
        if (window && window->isVisible()) window->hide();
    // A disk-usage view model still shown without its view saves its breakdown too, so
    // the empty one below is the last write.
    InternalDiskUsageGraphViewModel::disappearAllShown();
    // The next run starts without a cached breakdown.
    Config().setDiskUsage({});
    // Spans still with the recorders (their files being read) and rows still waiting
    // for the database get a last chance, bounded so that quitting never hangs on a
    // file or another program's lock.
    const auto deadline = std::chrono::steady_clock::now() + kStatisticsFlushBound;
    // Pages first: an application's icon that cannot be read takes the whole bound.
    if (monitoringBrowsers_ && !monitoringBrowsers_->finishRecords(deadline))
        debugPrint("Usage statistics: page spans not recorded at exit");
    if (monitoringApplications_ && !monitoringApplications_->finishRecords(deadline))
        debugPrint("Usage statistics: application spans or icons not recorded at exit");
    auto writer = StatisticsWriter::shared();
    if (!writer->flush(kStatisticsFlushBound))
        debugPrint("Data base: " + std::to_string(writer->keptRows()) + " rows not written at exit");
    DIContainer::shared().container().removeAll();
}
