#pragma once

#include <memory>

#include "statistics/IRepositoryUrlStatistics.h"

class StatisticsWriter;

// Writes page spans into stats_url through the statistics writer: save hands the row over
// and returns at once, the writer's queue inserts it.
class RepositorySQLiteUrlStatistics : public IRepositoryUrlStatistics {
public:
    explicit RepositorySQLiteUrlStatistics(std::shared_ptr<StatisticsWriter> writer = nullptr);
    // Has the table made when absent (with the other one), on the writer's queue.
    void createTable();
    void save(const IRepositoryUrlStatisticsItem& item) override;

    static const char* const kCreateStatement;
    static const char* const kInsertStatement;

private:
    std::shared_ptr<StatisticsWriter> writer_;
};
