#pragma once

#include <memory>

#include "statistics/IRepositoryApplicationStatistics.h"

class StatisticsWriter;

// Writes application spans into stats_application through the statistics writer: save hands the row over
// and returns at once, the writer's queue inserts it.
class RepositorySQLiteApplicationStatistics : public IRepositoryApplicationStatistics {
public:
    explicit RepositorySQLiteApplicationStatistics(std::shared_ptr<StatisticsWriter> writer = nullptr);
    // Has the table made when absent (with the other one), on the writer's queue.
    void createTable();
    void save(const IRepositoryApplicationStatisticsItem& item) override;

    static const char* const kCreateStatement;
    static const char* const kInsertStatement;

private:
    std::shared_ptr<StatisticsWriter> writer_;
};
