#include "statistics/RepositorySQLiteApplicationStatistics.h"

#include "statistics/StatisticsDatabase.h"

const char* const RepositorySQLiteApplicationStatistics::kCreateStatement =
    "CREATE TABLE IF NOT EXISTS `stats_application` (`id` INTEGER PRIMARY KEY AUTOINCREMENT, `create_time` TEXT, "
    "`category` TEXT, `name` TEXT, `time_use` DOUBLE, `time_non_use` DOUBLE)";

const char* const RepositorySQLiteApplicationStatistics::kInsertStatement =
    "INSERT INTO `stats_application` (`create_time`, `category`, `name`, `time_use`, `time_non_use`) "
    "VALUES (?, ?, ?, ?, ?)";

void RepositorySQLiteApplicationStatistics::createTable() {
    StatisticsDatabase database;
    database.execute(kCreateStatement);
}

void RepositorySQLiteApplicationStatistics::save(const IRepositoryApplicationStatisticsItem& item) {
    StatisticsDatabase database;
    database.insert(kInsertStatement,
                    {item.create_time(), item.category(), item.name(), roundedTime(item.time_use()),
                     roundedTime(item.time_non_use())},
                    kCreateStatement);
}
