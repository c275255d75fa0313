#pragma once

#include "statistics/IRepositoryApplicationStatisticsItem.h"

class IRepositoryApplicationStatistics {
public:
    virtual ~IRepositoryApplicationStatistics() = default;
    // Hands the row over to be stored; an implementation may throw AppError.
    virtual void save(const IRepositoryApplicationStatisticsItem& item) = 0;
};
