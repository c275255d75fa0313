#pragma once

#include <string>
#include <variant>
#include <vector>

struct sqlite3;

// One connection to stats.db for the length of one call. Both repositories go through
// it, so they share its lock handling.
class StatisticsDatabase {
public:
    using Value = std::variant<std::string, double>;

    // Opens (creating when absent) the file; throws AppError notOpenDataBase.
    StatisticsDatabase();
    ~StatisticsDatabase();
    StatisticsDatabase(const StatisticsDatabase&) = delete;
    StatisticsDatabase& operator=(const StatisticsDatabase&) = delete;

    static std::string path();

    // Runs one statement; its outcome is not looked at.
    void execute(const std::string& statement);
    // Runs one insert with bound values. When the table is gone (deleted with the file
    // while running), creates it with createStatement and inserts again. Throws AppError
    // notCorrectQuery when the insert does not go through.
    void insert(const std::string& query, const std::vector<Value>& values, const std::string& createStatement);

    // How long a statement waits for a lock held by another connection.
    static constexpr int kBusyTimeoutMs = 5000;

private:
    bool tryInsert(const std::string& query, const std::vector<Value>& values, bool& missingTable);
    sqlite3* db_ = nullptr;
};

// A time in seconds rounded to six decimals, as it is stored.
double roundedTime(double seconds);
