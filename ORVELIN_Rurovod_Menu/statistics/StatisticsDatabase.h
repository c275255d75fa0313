#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

struct sqlite3;

// One connection to stats.db, used by the statistics writer for one round of rows. It
// opens only a regular file in real folders: a link planted at the file or at one of the
// Statistics folders is refused, never followed.
class StatisticsDatabase {
public:
    using Value = std::variant<std::string, double>;
    // stats.db is made with it, and SQLite gives its journals the file's mode.
    static constexpr unsigned kFileMode = 0600;

    // busyTimeoutMs 0: a statement that meets another connection's lock fails at once.
    explicit StatisticsDatabase(int busyTimeoutMs = 0);
    ~StatisticsDatabase();
    StatisticsDatabase(const StatisticsDatabase&) = delete;
    StatisticsDatabase& operator=(const StatisticsDatabase&) = delete;

    static std::string path();

    bool isOpen() const { return db_ != nullptr; }
    // SQLite's extended result code; SQLITE_OK when the statement went through.
    int execute(const std::string& statement);
    int insert(const std::string& query, const std::vector<Value>& values);

    // Whether SQLite's code says the file is not a database or is malformed. Busy,
    // locked, read-only or full never are.
    static bool saysDamaged(int code);
    // Asks SQLite to check the whole file: true when it finds it damaged, false when it is
    // sound, nothing when it cannot tell now (another connection's lock, for one).
    std::optional<bool> checkDamaged();
    // Gives stats.db and its journal files in the folder given open kFileMode again;
    // false with errno when one of them could not be changed.
    static bool setOwnerOnly(int folderFd);
    // Moves stats.db (with its journal files, so that no new file is paired with them)
    // aside in its folder as "stats.db.damaged-<local time>", that folder given open.
    // The new path, or nothing with errno.
    static std::optional<std::string> setAside(int folderFd, const std::string& localTime);

private:
    sqlite3* db_ = nullptr;
};

// A time in seconds rounded to six decimals, as it is stored.
double roundedTime(double seconds);
