#include "statistics/RepositorySQLiteApplicationStatistics.h"

#include "statistics/StatisticsDatabase.h"
#include "statistics/StatisticsWriter.h"

const char* const RepositorySQLiteApplicationStatistics::kCreateStatement =
    "CREATE TABLE IF NOT EXISTS `stats_application` (`id` INTEGER PRIMARY KEY AUTOINCREMENT, `create_time` TEXT, "
    "`category` TEXT, `name` TEXT, `time_use` DOUBLE, `time_non_use` DOUBLE)";

const char* const RepositorySQLiteApplicationStatistics::kInsertStatement =
    "INSERT INTO `stats_application` (`create_time`, `category`, `name`, `time_use`, `time_non_use`) "
    "VALUES (?, ?, ?, ?, ?)";

RepositorySQLiteApplicationStatistics::RepositorySQLiteApplicationStatistics(std::shared_ptr<StatisticsWriter> writer)
    : writer_(writer ? std::move(writer) : StatisticsWriter::shared()) {}

void RepositorySQLiteApplicationStatistics::createTable() { writer_->createTables(); }

void RepositorySQLiteApplicationStatistics::save(const IRepositoryApplicationStatisticsItem& item) {
    writer_->write({kInsertStatement,
                    {item.create_time(), item.category(), item.name(), roundedTime(item.time_use()),
                    roundedTime(item.time_non_use())}});
}
