#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/files/FileSearch.h"
#include "sampling/IFileCategorization.h"

// Totals the files of the internal disk (the file system at "/") larger than 100 KiB
// and unchanged for 30 days per category, once per start, on a queue of its own.
class OVSpotlightFileCategorization : public IFileCategorization {
public:
    // releaseMemory runs on the queue after each search, once its results are freed
    // (default: the allocator's trim).
    explicit OVSpotlightFileCategorization(std::shared_ptr<files::IFileSearch> search = nullptr,
                                           std::string root = "/", std::function<void()> releaseMemory = nullptr);
    ~OVSpotlightFileCategorization() override;

    combine::PassthroughSubject<std::vector<FoundFileCategoryPtr>>& didFoundFileCategories() override {
        return didFoundFileCategories_;
    }
    void start() override;
    void stop() override;

    // The seven totals of a list of found files, in the order of allFoundFileCategoryTypes().
    static std::vector<FoundFileCategoryPtr> categorize(const std::vector<files::FoundFile>& found);
    static FoundFileCategoryType categoryOf(std::string_view path);
    // The lower-cased text after the last dot of the file name ("" when there is none).
    static std::string pathExtension(std::string_view path);

private:
    void handleGatheringFinished(const files::FileSearchResult& result, const std::shared_ptr<std::atomic<bool>>& stopped);

    std::shared_ptr<files::IFileSearch> search_;
    std::string root_;
    std::function<void()> releaseMemory_;
    std::mutex mutex_;  // guards stopFlag_
    std::shared_ptr<std::atomic<bool>> stopFlag_;  // of the running search
    combine::PassthroughSubject<std::vector<FoundFileCategoryPtr>> didFoundFileCategories_;
    // Last, so it is gone (its worker joined) before the members the work uses.
    std::unique_ptr<dispatch::DispatchQueue> queue_;
};
