#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/dispatch/DispatchQueue.h"
#include "statistics/StatisticsDatabase.h"

// The one writer of stats.db. Rows are handed over complete (times and create_time fixed
// when the span ended) from any thread, which never waits; a serial queue of its own
// inserts them in the order they came. While the database is busy, locked, read-only,
// full or missing, the rows are kept (up to kMaxRows, then the oldest go) and tried
// again with growing pauses; each round also brings back both tables and the folders
// above the file, so a deleted file or folder is whole again at the next write. A file
// that SQLite finds damaged (not a database, malformed) is kept for the user beside a
// new one, and the rows go into the new one.
class StatisticsWriter {
public:
    struct Row {
        const char* insertStatement;
        std::vector<StatisticsDatabase::Value> values;
    };

    static constexpr std::size_t kMaxRows = 10000;
    static constexpr std::chrono::milliseconds kFirstPause{250};
    static constexpr std::chrono::milliseconds kLongestPause{30000};
    // How long a round waits for another connection's lock before it gives up and pauses:
    // a reader's lock (the companion application's) lasts milliseconds, and giving up at
    // once would put the rows seconds behind a reader that polls.
    static constexpr std::chrono::milliseconds kRoundBusyWait{250};

    // The writer of the program (both repositories share it).
    static std::shared_ptr<StatisticsWriter> shared();

    StatisticsWriter();
    // Rows not yet written are given up; shut-down calls flush first.
    ~StatisticsWriter();
    StatisticsWriter(const StatisticsWriter&) = delete;
    StatisticsWriter& operator=(const StatisticsWriter&) = delete;

    void write(Row row);
    // Makes both tables when absent, without a row, and sets the files' mode again
    // (start-up).
    void createTables();
    // Writes every kept row, waiting for other connections' locks, within the bound;
    // false when rows are still kept after it.
    bool flush(std::chrono::milliseconds bound);
    std::size_t keptRows() const;

private:
    struct Kept {
        std::uint64_t sequence;
        Row row;
    };
    struct Round;
    // The queue's side.
    void writeKept();
    Round writeRound(const std::vector<Kept>& rows, int busyTimeoutMs);
    Round tryRound(const std::vector<Kept>& rows, int busyTimeoutMs);
    // Sets a damaged stats.db aside when a check confirms it; false when it stays.
    bool setAsideDamaged(Round& round);
    void reportDropped();
    void report(const Round& round);
    void scheduleLocked(dispatch::Clock::time_point due);

    mutable std::mutex mutex_;
    // Guarded by mutex_.
    std::deque<Kept> kept_;
    std::uint64_t nextSequence_ = 0;
    std::size_t dropped_ = 0;
    bool scheduled_ = false;
    std::chrono::milliseconds pause_ = kFirstPause;
    // Queue only.
    std::string lastCause_;

    dispatch::DispatchQueue queue_;
};
