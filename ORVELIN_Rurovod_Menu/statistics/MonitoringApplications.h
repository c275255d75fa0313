#pragma once

#include <memory>

#include "core/IConfigGroup.h"
#include "platform/combine/AnyCancellable.h"
#include "statistics/ApplicationCategory.h"
#include "statistics/IObserverApplications.h"
#include "statistics/IRepositoryApplicationStatistics.h"

// Turns each application span into a row of stats_application while the companion
// application's switch is on, storing the application's icon on the way.
class MonitoringApplications {
public:
    MonitoringApplications(std::shared_ptr<IConfigGroup> configGroup,
                           std::shared_ptr<IObserverApplications> observerApplications,
                           std::shared_ptr<IRepositoryApplicationStatistics> repositoryApplications);
    ~MonitoringApplications();

    // The category of a bundle file name (a desktop entry's file name), compared exactly.
    static ApplicationCategory categoryForApplication(const std::string& bundleFileName);

private:
    void start();
    void recordApplicationInfo(const IApplicationInfo& info);

    std::shared_ptr<IConfigGroup> configGroup;
    std::shared_ptr<IObserverApplications> observerApplications;
    std::shared_ptr<IRepositoryApplicationStatistics> repositoryApplications;
    combine::CancellableSet subscriptionCancellable;
    // Lets the subscription hold the recorder weakly.
    std::shared_ptr<MonitoringApplications*> self_;
};
