#include "statistics/StatisticsWriter.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <sqlite3.h>

#include "core/AppError.h"
#include "core/DateFormat.h"
#include "core/DebugPrint.h"
#include "core/FileManager.h"
#include "statistics/RepositorySQLiteApplicationStatistics.h"
#include "statistics/RepositorySQLiteUrlStatistics.h"

namespace {

constexpr std::size_t kRowsPerRound = 500;

// A failure of the database as a whole: the rows wait for the next round.
bool isPassing(int code) {
    switch (code & 0xFF) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
        case SQLITE_READONLY:
        case SQLITE_FULL:
        case SQLITE_CANTOPEN:
        case SQLITE_NOTADB:
        case SQLITE_IOERR:
        case SQLITE_PERM:
        case SQLITE_CORRUPT:
        case SQLITE_NOMEM:
        case SQLITE_PROTOCOL:
        case SQLITE_AUTH:
            return true;
        default:
            return false;
    }
}

std::string notOpening() {
    return AppError::sqlite(AppError::Errors::SQLiteRepository::notOpenDataBase()).localizedDescription();
}

}  // namespace

struct StatisticsWriter::Round {
    // Rows written or given up, from the front of the batch.
    std::size_t done = 0;
    // Empty when the whole batch is done; else why the rest waits.
    std::string cause;
    // Rows the database refused for good (a foreign table), with the message.
    std::vector<std::string> refused;
    // What the round mended (folders made again, a damaged file set aside), said once.
    std::vector<std::string> mended;
    // SQLite's code of the failure that stopped the round.
    int code = SQLITE_OK;
};

std::shared_ptr<StatisticsWriter> StatisticsWriter::shared() {
    static auto writer = std::make_shared<StatisticsWriter>();
    return writer;
}

StatisticsWriter::StatisticsWriter() : queue_("com.orvelin.statistics.writer", "stats.writer") {}

StatisticsWriter::~StatisticsWriter() = default;

void StatisticsWriter::write(Row row) {
    std::lock_guard lock(mutex_);
    if (kept_.size() >= kMaxRows) {
        kept_.pop_front();
        ++dropped_;
    }
    kept_.push_back({nextSequence_++, std::move(row)});
    if (!scheduled_ && pause_ == kFirstPause) scheduleLocked(dispatch::Clock::now());
}

void StatisticsWriter::createTables() {
    queue_.async([this] {
        // At each start, as the folders: owner-only again, whatever was made of the files.
        auto folder = FileManager::openAppFolder(FileManager::AppFolder::base);
        if (folder.ok() && !StatisticsDatabase::setOwnerOnly(folder.fd))
            debugPrint("Data base: mode not set again: " + std::string(std::strerror(errno)));
        writeRound({}, static_cast<int>(kRoundBusyWait.count()));
    });
}

std::size_t StatisticsWriter::keptRows() const {
    std::lock_guard lock(mutex_);
    return kept_.size();
}

void StatisticsWriter::scheduleLocked(dispatch::Clock::time_point due) {
    scheduled_ = true;
    queue_.asyncAt(due, [this] { writeKept(); });
}

void StatisticsWriter::writeKept() {
    std::vector<Kept> batch;
    {
        std::lock_guard lock(mutex_);
        scheduled_ = false;
        for (std::size_t i = 0; i < kept_.size() && i < kRowsPerRound; ++i) batch.push_back(kept_[i]);
    }
    reportDropped();
    if (batch.empty()) return;
    Round round = writeRound(batch, static_cast<int>(kRoundBusyWait.count()));
    report(round);
    std::lock_guard lock(mutex_);
    // Rows may have been dropped from the front meanwhile: erase by sequence.
    const std::uint64_t last = round.done ? batch[round.done - 1].sequence : 0;
    while (round.done && !kept_.empty() && kept_.front().sequence <= last) kept_.pop_front();
    if (round.cause.empty()) {
        pause_ = kFirstPause;
        if (!kept_.empty()) scheduleLocked(dispatch::Clock::now());
    } else {
        scheduleLocked(dispatch::Clock::now() + pause_);
        pause_ = std::min(pause_ * 2, kLongestPause);
    }
}

void StatisticsWriter::reportDropped() {
    std::size_t dropped = 0;
    {
        std::lock_guard lock(mutex_);
        std::swap(dropped, dropped_);
    }
    if (dropped)
        debugPrint("Data base: " + std::to_string(dropped) + " oldest rows dropped, " + std::to_string(kMaxRows) +
                   " newer ones kept");
}

void StatisticsWriter::report(const Round& round) {
    for (const auto& message : round.mended) debugPrint(message);
    for (const auto& message : round.refused) debugPrint(message);
    // One line per outage and cause, not one per try.
    if (!round.cause.empty() && round.cause != lastCause_) debugPrint(round.cause);
    lastCause_ = round.cause;
}

StatisticsWriter::Round StatisticsWriter::writeRound(const std::vector<Kept>& rows, int busyTimeoutMs) {
    Round round = tryRound(rows, busyTimeoutMs);
    if (!StatisticsDatabase::saysDamaged(round.code) || !setAsideDamaged(round)) return round;
    auto mended = std::move(round.mended);
    round = tryRound(rows, busyTimeoutMs);
    round.mended.insert(round.mended.begin(), mended.begin(), mended.end());
    return round;
}

bool StatisticsWriter::setAsideDamaged(Round& round) {
    // The code alone may come from a page read while another program wrote: only a check
    // of the file itself decides.
    {
        StatisticsDatabase database;
        if (!database.isOpen() || database.checkDamaged() != std::optional<bool>(true)) return false;
    }
    auto folder = FileManager::openAppFolder(FileManager::AppFolder::base);
    if (!folder.ok()) return false;
    std::string when = localNowString(DateFormatStyle::dateTime);
    std::replace(when.begin(), when.end(), ' ', '_');
    std::replace(when.begin(), when.end(), ':', '-');
    auto kept = StatisticsDatabase::setAside(folder.fd, when);
    if (!kept) {
        const int error = errno;
        round.cause = std::string("Data base damaged (") + sqlite3_errstr(round.code) +
                      "), not set aside: " + std::strerror(error);
        return false;
    }
    round.mended.push_back(std::string("Data base damaged (") + sqlite3_errstr(round.code) + "): kept as " + *kept +
                           ", rows go into a new one");
    return true;
}

StatisticsWriter::Round StatisticsWriter::tryRound(const std::vector<Kept>& rows, int busyTimeoutMs) {
    Round round;
    {
        // Folders deleted since the last round are made again, never through a link.
        auto folder = FileManager::openAppFolder(FileManager::AppFolder::base);
        if (!folder.ok()) {
            round.cause = "Create folder " + folder.failedPath + " completion with error: " + folder.error;
            return round;
        }
        if (!folder.made.empty()) {
            std::string made;
            for (const auto& path : folder.made) made += (made.empty() ? "" : ", ") + path;
            round.mended.push_back("Statistics folders made again: " + made);
        }
    }
    StatisticsDatabase database(busyTimeoutMs);
    if (!database.isOpen()) {
        round.cause = notOpening();
        return round;
    }
    auto failed = [&](int code) {
        round.done = 0;
        round.refused.clear();
        round.code = code;
        round.cause = std::string("Data base not writable: ") + sqlite3_errstr(code);
        database.execute("ROLLBACK");
        return round;
    };
    // One transaction per round: one commit to disk for all its rows.
    int code = database.execute("BEGIN IMMEDIATE");
    if (code != SQLITE_OK) return failed(code);
    for (const char* create :
         {RepositorySQLiteApplicationStatistics::kCreateStatement, RepositorySQLiteUrlStatistics::kCreateStatement}) {
        code = database.execute(create);
        if (code != SQLITE_OK) return failed(code);
    }
    for (const auto& kept : rows) {
        code = database.insert(kept.row.insertStatement, kept.row.values);
        if (code != SQLITE_OK && isPassing(code)) return failed(code);
        // A table of other columns refuses this row whatever happens: it is given up.
        if (code != SQLITE_OK)
            round.refused.push_back(
                AppError::sqlite(AppError::Errors::SQLiteRepository::notCorrectQuery(kept.row.insertStatement))
                    .localizedDescription());
        ++round.done;
    }
    code = database.execute("COMMIT");
    if (code != SQLITE_OK) return failed(code);
    return round;
}

bool StatisticsWriter::flush(std::chrono::milliseconds bound) {
    const auto deadline = dispatch::Clock::now() + bound;
    struct Done {
        std::mutex mutex;
        std::condition_variable changed;
        bool finished = false;
    };
    auto done = std::make_shared<Done>();
    // Ahead of any pause already scheduled.
    queue_.async([this, deadline, done] {
        // Said before the rows go, as a scheduled round would.
        reportDropped();
        for (;;) {
            std::vector<Kept> batch;
            {
                std::lock_guard lock(mutex_);
                for (std::size_t i = 0; i < kept_.size() && i < kRowsPerRound; ++i) batch.push_back(kept_[i]);
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - dispatch::Clock::now());
            if (batch.empty() || left.count() <= 0) break;
            Round round = writeRound(batch, static_cast<int>(left.count()));
            report(round);
            {
                std::lock_guard lock(mutex_);
                const std::uint64_t last = round.done ? batch[round.done - 1].sequence : 0;
                while (round.done && !kept_.empty() && kept_.front().sequence <= last) kept_.pop_front();
            }
            if (!round.cause.empty()) std::this_thread::sleep_for(std::min(left, std::chrono::milliseconds(50)));
        }
        std::lock_guard lock(done->mutex);
        done->finished = true;
        done->changed.notify_all();
    });
    std::unique_lock lock(done->mutex);
    // A round that has started finishes within its busy time-out; a little more for it.
    done->changed.wait_until(lock, deadline + std::chrono::milliseconds(500), [&] { return done->finished; });
    return keptRows() == 0;
}
