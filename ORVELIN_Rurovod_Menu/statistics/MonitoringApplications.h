#pragma once

#include <chrono>
#include <memory>

#include "core/IConfigGroup.h"
#include "platform/combine/AnyCancellable.h"
#include "platform/dispatch/DispatchQueue.h"
#include "statistics/ApplicationCategory.h"
#include "statistics/IObserverApplications.h"
#include "statistics/IRepositoryApplicationStatistics.h"

// Turns each application span into a row of stats_application while the companion
// application's switch is on, storing the application's icon on the way. Spans arrive
// on the main thread; everything that reads or writes a file happens on the recorder's
// own queue, one span after the other in the order they came, so that a file that
// hangs never holds the main thread. The icon has a queue of its own: a row never waits
// for an icon.
class MonitoringApplications {
public:
    MonitoringApplications(std::shared_ptr<IConfigGroup> configGroup,
                           std::shared_ptr<IObserverApplications> observerApplications,
                           std::shared_ptr<IRepositoryApplicationStatistics> repositoryApplications);
    ~MonitoringApplications();

    // The category of a bundle file name (a desktop entry's file name), compared exactly.
    static ApplicationCategory categoryForApplication(const std::string& bundleFileName);

    // Waits until the spans handed over so far are recorded and their icons stored, at
    // most until deadline (shut-down); false when some are still waiting.
    bool finishRecords(std::chrono::steady_clock::time_point deadline);

private:
    void start();
    // On the recorder's queue; createTime is when the span came in.
    void recordApplicationInfo(const IApplicationInfo& info, const std::string& createTime);

    std::shared_ptr<IConfigGroup> configGroup;
    std::shared_ptr<IObserverApplications> observerApplications;
    std::shared_ptr<IRepositoryApplicationStatistics> repositoryApplications;
    combine::CancellableSet subscriptionCancellable;
    // Lets the subscription hold the recorder weakly.
    std::shared_ptr<MonitoringApplications*> self_;
    // Last, so they end first: their work items use the members above.
    std::unique_ptr<dispatch::DispatchQueue> iconQueue_;
    std::unique_ptr<dispatch::DispatchQueue> queue_;
};
