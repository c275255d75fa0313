#pragma once

#include "statistics/IRepositoryApplicationStatisticsItem.h"

class IRepositoryApplicationStatistics {
public:
    virtual ~IRepositoryApplicationStatistics() = default;
    // Stores the row or throws AppError.
    virtual void save(const IRepositoryApplicationStatisticsItem& item) = 0;
};
