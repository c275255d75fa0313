#pragma once

#include "statistics/IRepositoryUrlStatistics.h"

// Writes page spans into stats_url; one connection per call.
class RepositorySQLiteUrlStatistics : public IRepositoryUrlStatistics {
public:
    // Creates the table when absent; throws AppError when the database does not open.
    void createTable();
    void save(const IRepositoryUrlStatisticsItem& item) override;

    static const char* const kCreateStatement;
    static const char* const kInsertStatement;
};
