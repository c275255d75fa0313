#pragma once

#include "statistics/IRepositoryApplicationStatistics.h"

// Writes application spans into stats_application; one connection per call.
class RepositorySQLiteApplicationStatistics : public IRepositoryApplicationStatistics {
public:
    // Creates the table when absent; throws AppError when the database does not open.
    void createTable();
    void save(const IRepositoryApplicationStatisticsItem& item) override;

    static const char* const kCreateStatement;
    static const char* const kInsertStatement;
};
